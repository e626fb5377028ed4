# The time limits of the tests and scripts, from their one table
# (tests/limits.txt), read by the scripts' own reader so that both sides
# work them out alike: KV_SECONDS_<NAME> is each line's seconds, with the
# dots of NAME as underscores (ctest.program: KV_SECONDS_ctest_program).
# A table whose limits do not nest fails the configuration, naming the
# limit and the one that holds it. Run as a script
# (cmake [-DKV_LIMITS_TABLE=FILE] -P cmake/limits.cmake) it reads the table
# alike and prints the variables.
get_filename_component(kv_limits_root ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
if(NOT KV_LIMITS_TABLE)
  set(KV_LIMITS_TABLE ${kv_limits_root}/tests/limits.txt)
endif()
if(NOT CMAKE_SCRIPT_MODE_FILE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${KV_LIMITS_TABLE} ${kv_limits_root}/scripts/lib/limits.sh)
endif()
execute_process(
  COMMAND bash ${kv_limits_root}/scripts/lib/limits.sh ${KV_LIMITS_TABLE}
  OUTPUT_VARIABLE kv_limits ERROR_VARIABLE kv_limits_error RESULT_VARIABLE kv_limits_result)
if(NOT kv_limits_result EQUAL 0)
  string(STRIP "${kv_limits_error}" kv_limits_error)
  # A leading space keeps CMake from folding the line.
  message(FATAL_ERROR " ${kv_limits_error}")
endif()
string(REPLACE "\n" ";" kv_limits "${kv_limits}")
foreach(line ${kv_limits})
  if(line MATCHES "^([a-z0-9_.]+) ([0-9]+)$")
    string(REPLACE "." "_" kv_limit_name "${CMAKE_MATCH_1}")
    set(KV_SECONDS_${kv_limit_name} ${CMAKE_MATCH_2})
    if(CMAKE_SCRIPT_MODE_FILE)
      message(STATUS "KV_SECONDS_${kv_limit_name} ${CMAKE_MATCH_2}")
    endif()
  endif()
endforeach()
