# The version's other forms, made from project(Keyvane VERSION ...) and
# KV_BUILD_DATE beside it:
#   KV_VERSION_TEXT   the code's answer and the start of the version
#                     block's texts: MAJOR.MINOR followed by PATCH, "1.03"
#                     for 1.0.3
#   KV_VERSION_TWEAK  the fourth number of the version block, 0 when the
#                     version has three
#   KV_VERSION_DOTTED the version block's four numbers, "1.0.3.0"
#   KV_TEST_VERSION_DEFINITIONS  the version and the date as written, for
#                     the tests, which work out the texts themselves
# The text has one digit for the minor number, one for the patch and none
# for the tweak, and the version block a 16-bit word for each number: a
# version that does not fit ("1.010" could be 1.0.10 or 1.01.0) fails
# configuring, naming it.
set(KV_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}${PROJECT_VERSION_PATCH}")
set(kv_version_faults)
if(NOT PROJECT_VERSION_MAJOR MATCHES "^(0|[1-9][0-9]*)$" OR PROJECT_VERSION_MAJOR GREATER 65535)
  list(APPEND kv_version_faults
    "the major must be 0 to 65535 with no leading zero (a 16-bit word of the version block)")
endif()
if(NOT PROJECT_VERSION_MINOR MATCHES "^[0-9]$" OR NOT PROJECT_VERSION_PATCH MATCHES "^[0-9]$")
  list(APPEND kv_version_faults
    "minor and patch must be 0 to 9 (\"${KV_VERSION_TEXT}\" does not say where the minor ends)")
endif()
if(NOT PROJECT_VERSION_TWEAK MATCHES "^0*$")
  list(APPEND kv_version_faults
    "the tweak must be 0 or left out (\"${KV_VERSION_TEXT}\" has no place for it)")
endif()
if(kv_version_faults)
  list(JOIN kv_version_faults "; " kv_version_faults)
  message(FATAL_ERROR "Keyvane's version ${PROJECT_VERSION} cannot be written as the text "
    "MAJOR.MINOR PATCH: ${kv_version_faults}")
endif()
set(KV_VERSION_TWEAK 0)
set(KV_VERSION_DOTTED
  "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${KV_VERSION_TWEAK}")
set(KV_TEST_VERSION_DEFINITIONS
  KV_TEST_PROJECT_VERSION="${PROJECT_VERSION}" KV_TEST_BUILD_DATE="${KV_BUILD_DATE}")
configure_file(${PROJECT_SOURCE_DIR}/frame/version.h.in ${CMAKE_BINARY_DIR}/generated/version.h @ONLY)
