# The release package, made by scripts/package.sh from this build tree (or
# `cmake --build <tree> --target release`): Keyvane-<version>-win32.zip,
# holding Keyvane.FMX, README.txt and LICENSE at its top level, and
# Keyvane-<version>-win32.zip.sha256 beside it. The version in the name is
# the one the code answers (KV_VERSION_TEXT). The zip is made the same way
# every time: entries in a fixed order, each dated by the commit.

install(FILES $<TARGET_FILE:Keyvane> DESTINATION . COMPONENT release)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/README.txt ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION . COMPONENT release)

# What scripts/package.sh reads: the package's name, where it goes and the
# files it holds, in their order in the zip (name in the zip=file). It is
# data, read line by line and never run: a line is KEY=VALUE, the value
# everything after the first "=" to the end of the line, taken as it
# stands, so that a path may hold spaces, quotes, parentheses or "$".
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/release.env CONTENT
"KV_PACKAGE_NAME=Keyvane-${KV_VERSION_TEXT}-win32
KV_PACKAGE_DIR=${CMAKE_BINARY_DIR}/package
KV_PACKAGE_FILE=Keyvane.FMX=$<TARGET_FILE:Keyvane>
KV_PACKAGE_FILE=LICENSE=${PROJECT_SOURCE_DIR}/LICENSE
KV_PACKAGE_FILE=README.txt=${PROJECT_SOURCE_DIR}/packaging/README.txt
")

add_custom_target(release
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/package.sh --in ${CMAKE_BINARY_DIR}
  DEPENDS Keyvane
  USES_TERMINAL
  COMMENT "Release package of ${CMAKE_BINARY_DIR}"
  VERBATIM)

if(KEYVANE_TESTS)
  enable_testing()
  # Builds the package from this tree, in a folder of its own, and checks
  # its name, its contents against the built files, its dates and its
  # checksum.
  add_test(NAME release_package
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/package.sh --in ${CMAKE_BINARY_DIR}
      --out ${CMAKE_CURRENT_BINARY_DIR}/package-test)
  set_tests_properties(release_package PROPERTIES TIMEOUT ${KV_SECONDS_ctest_release_package})
endif()
