# The release package, built by CPack in the Windows build:
#   cd build/windows && cpack        (or scripts/package.sh, which also checks it)
# gives Keyvane-<version>-win32.zip, holding Keyvane.FMX, README.txt and
# LICENSE at its top level, and Keyvane-<version>-win32.zip.sha256 beside it.
# The version in the name is the one the code answers (KV_VERSION_TEXT).

install(FILES $<TARGET_FILE:Keyvane> DESTINATION . COMPONENT release)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/README.txt ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION . COMPONENT release)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Keyvane)
set(CPACK_PACKAGE_VENDOR "The Keyvane developers")
set(CPACK_PACKAGE_VERSION ${KV_VERSION_TEXT})
set(CPACK_PACKAGE_FILE_NAME Keyvane-${KV_VERSION_TEXT}-win32)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
# Only the release component goes in, whatever else the project may
# install one day.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Keyvane;release;/")
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)

if(KEYVANE_TESTS)
  enable_testing()
  # Builds the package from this tree and checks its name, its contents
  # against the built files and its checksum.
  add_test(NAME release_package
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/package.sh --in ${CMAKE_BINARY_DIR})
  set_tests_properties(release_package PROPERTIES TIMEOUT 120)
endif()
