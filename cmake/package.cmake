# The release package, made by scripts/package.sh from this build tree (or
# `cmake --build <tree> --target release`): Keyvane-<version>-win32.zip,
# holding Keyvane.FMX, README.txt and LICENSE at its top level, and
# Keyvane-<version>-win32.zip.sha256 beside it; signed, the same files in
# Keyvane-<version>-win32-signed.zip, with its own .sha256. The version in
# the names is the one the code answers (KV_VERSION_TEXT). The zip is made
# the same way every time: entries in a fixed order, each dated by the
# commit.
set(KV_PACKAGE_NAME "Keyvane-${KV_VERSION_TEXT}-win32")
set(KV_PACKAGE_SIGNED_NAME "${KV_PACKAGE_NAME}-signed")

# The user's README.txt, made from its template with this build's version
# and the packages' names. Its lines end in CR LF, for the Notepad of a
# Windows older than 10 1809, which shows a file of bare LFs as one line;
# the template keeps LF.
configure_file(${PROJECT_SOURCE_DIR}/packaging/README.txt.in ${CMAKE_BINARY_DIR}/packaging/README.txt
  @ONLY NEWLINE_STYLE CRLF)

# The one list of what the package holds, which scripts/package.sh reads:
# the packages' names, where they go and the files, in their order in the
# zip (name in the zip=file). It is data, read line by line and never run:
# a line is KEY=VALUE, the value everything after the first "=" to the end
# of the line, taken as it stands, so that a path may hold spaces, quotes,
# parentheses or "$".
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/release.env CONTENT
"KV_PACKAGE_NAME=${KV_PACKAGE_NAME}
KV_PACKAGE_SIGNED_NAME=${KV_PACKAGE_SIGNED_NAME}
KV_PACKAGE_DIR=${CMAKE_BINARY_DIR}/package
KV_PACKAGE_FILE=Keyvane.FMX=$<TARGET_FILE:Keyvane>
KV_PACKAGE_FILE=LICENSE=${PROJECT_SOURCE_DIR}/LICENSE
KV_PACKAGE_FILE=README.txt=${CMAKE_BINARY_DIR}/packaging/README.txt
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
  # Under a second.
  set_tests_properties(release_package PROPERTIES TIMEOUT 60)
endif()
