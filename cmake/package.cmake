# The release package, made by scripts/package.sh from this build tree (or
# `cmake --build <tree> --target release`): Keyvane-<version>-win32.zip,
# holding Keyvane.FMX, README.txt and LICENSE at its top level, with
# Keyvane-<version>-win32.zip.sha256 and the plug-in's own checksum,
# Keyvane-<version>-win32.FMX.sha256, beside it; signed, the same under
# the name Keyvane-<version>-win32-signed. The version in
# the names is the one the code answers (KV_VERSION_TEXT). The zip is made
# the same way every time: entries in a fixed order, each dated by the
# commit.
set(KV_PACKAGE_NAME "Keyvane-${KV_VERSION_TEXT}-win32")
set(KV_PACKAGE_SIGNED_NAME "${KV_PACKAGE_NAME}-signed")

# The commit the package is built from, which README.txt names so that a
# deployer can build the same zip again from a clone at that commit. Git
# reads HEAD where this source tree is the top of its checkout; a copy of
# the sources without history (or one unpacked inside another checkout)
# takes KEYVANE_SOURCE_COMMIT, read when configuring, as it takes
# SOURCE_DATE_EPOCH for the dates, and README.txt says the commit is not
# known where neither gives one. Configuring depends on the files that a
# new commit, a checkout or a reset rewrites (HEAD, its reflog, the
# branch's ref, packed-refs), so the next build configures again instead
# of keeping the previous commit.
set(kv_commit "")
find_package(Git QUIET)
if(GIT_EXECUTABLE)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE kv_git_top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE kv_git_failed)
  file(REAL_PATH "${PROJECT_SOURCE_DIR}" kv_source_real)
  if(NOT kv_git_failed AND NOT kv_git_top STREQUAL "")
    file(REAL_PATH "${kv_git_top}" kv_git_top)
  endif()
  if(NOT kv_git_failed AND kv_git_top STREQUAL kv_source_real)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --verify HEAD
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE kv_commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE kv_git_failed)
    if(kv_git_failed)
      set(kv_commit "")
    endif()
    execute_process(COMMAND ${GIT_EXECUTABLE} symbolic-ref -q HEAD
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE kv_git_ref OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    foreach(kv_git_file IN ITEMS HEAD logs/HEAD packed-refs ${kv_git_ref})
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --git-path ${kv_git_file}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE kv_git_path OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      get_filename_component(kv_git_path "${kv_git_path}" ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
      if(EXISTS "${kv_git_path}")
        set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${kv_git_path}")
      endif()
    endforeach()
  endif()
endif()
if(kv_commit STREQUAL "" AND NOT "$ENV{KEYVANE_SOURCE_COMMIT}" STREQUAL "")
  set(kv_commit "$ENV{KEYVANE_SOURCE_COMMIT}")
  string(LENGTH "${kv_commit}" kv_commit_length)
  if(NOT kv_commit MATCHES "^[0-9a-f]+$" OR NOT kv_commit_length MATCHES "^(40|64)$")
    message(FATAL_ERROR "KEYVANE_SOURCE_COMMIT is \"${kv_commit}\": not a full commit id "
      "(40 or 64 lower-case hexadecimal digits, as git rev-parse HEAD prints it)")
  endif()
endif()
if(kv_commit STREQUAL "")
  set(KV_SOURCE_LINE "This package was built from sources without history: no commit known.")
else()
  set(KV_SOURCE_LINE "This package was built from commit ${kv_commit}.")
endif()

# The compiler and the linker that built the plug-in, which README.txt
# names: the same bytes come again from the same commit with these two.
# The linker is asked through the compiler driver with this tree's link
# flags (-fuse-ld=lld in the clang tree), as the plug-in's link runs it;
# GNU ld and lld each print a line of their name and version among what
# the driver prints.
separate_arguments(kv_link_flags NATIVE_COMMAND "${CMAKE_SHARED_LINKER_FLAGS}")
set(kv_driver ${CMAKE_CXX_COMPILER})
if(CMAKE_CXX_COMPILER_TARGET)
  list(APPEND kv_driver --target=${CMAKE_CXX_COMPILER_TARGET})
endif()
if(CMAKE_SYSROOT)
  list(APPEND kv_driver --sysroot=${CMAKE_SYSROOT})
endif()
execute_process(COMMAND ${kv_driver} ${kv_link_flags} -Wl,--version
  OUTPUT_VARIABLE kv_linker_says ERROR_VARIABLE kv_linker_says RESULT_VARIABLE kv_linker_failed)
string(REGEX MATCH "(GNU ld|[A-Za-z]* ?LLD) [^\n]*" KV_LINKER_VERSION "${kv_linker_says}")
if(kv_linker_failed OR KV_LINKER_VERSION STREQUAL "")
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER} -Wl,--version named no linker (README.txt names it): ${kv_linker_says}")
endif()
get_filename_component(kv_compiler_name "${CMAKE_CXX_COMPILER}" NAME)
set(KV_COMPILER_VERSION "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} (${kv_compiler_name})")

# The user's README.txt, made from its template with this build's version,
# the packages' names, the commit and the toolchain. Its lines end in CR LF, for the
# Notepad of a Windows older than 10 1809, which shows a file of bare LFs
# as one line; the template keeps LF. The licence goes into the zip the
# same way, from the tree's LICENSE (LF).
configure_file(${PROJECT_SOURCE_DIR}/packaging/README.txt.in ${CMAKE_BINARY_DIR}/packaging/README.txt
  @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/packaging/LICENSE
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
KV_PACKAGE_FILE=LICENSE=${CMAKE_BINARY_DIR}/packaging/LICENSE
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
  # Builds the package from this tree, in a folder of its own, checks its
  # entries' dates and puts it in place there.
  add_test(NAME release_package
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/package.sh --in ${CMAKE_BINARY_DIR}
      --out ${CMAKE_CURRENT_BINARY_DIR}/package-test)
  # Under a second.
  set_tests_properties(release_package PROPERTIES TIMEOUT 60)
endif()
