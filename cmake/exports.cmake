# keyvane_exports(<target> <file.def>): gives a DLL the export table its
# .def describes: the name, each export at its ordinal, the ordinal base.
#
# GNU ld and MSVC's linker write the table the .def asks for, so the .def
# simply goes to the link. lld 14 writes every export table with ordinal
# base 0 and an empty slot 0, whatever the .def says; MinGW's dlltool writes
# the table as asked (base 1, one entry), and lld takes a ready-made .edata
# section from its input as it stands. With KV_EXPORTS_BY_DLLTOOL (set by
# the clang toolchain) the .def goes to dlltool instead of the linker.
set(KV_DLLTOOL ${KV_TRIPLE}-dlltool)

function(keyvane_exports target def)
  get_filename_component(def ${def} ABSOLUTE)
  if(NOT KV_EXPORTS_BY_DLLTOOL)
    target_sources(${target} PRIVATE ${def})
    return()
  endif()
  set(name ${target}-exports.obj)
  set(exports ${CMAKE_CURRENT_BINARY_DIR}/${name})
  # dlltool hands the name of its output to the assembler on a command line
  # that it splits at spaces, unquoted, and exits 0 when the assembler fails:
  # it runs in the output's folder and names the output relative to it,
  # with a name of plain characters, and a file left from an earlier run is
  # removed first, so that a failed run leaves none. (The .def it opens
  # itself: that path may hold anything.) dlltool stamps the table with the
  # clock; the stamp is zeroed, as GNU ld leaves it with
  # --no-insert-timestamp, so that builds do not differ.
  add_custom_command(OUTPUT ${exports}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${name}
    COMMAND ${KV_DLLTOOL} -d ${def} -e ${name}
    COMMAND ${PROJECT_SOURCE_DIR}/cmake/zero-export-time.sh ${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DEPENDS ${def} ${PROJECT_SOURCE_DIR}/cmake/zero-export-time.sh
    COMMENT "Export table of ${target} from ${def}"
    VERBATIM)
  set_source_files_properties(${exports} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  target_sources(${target} PRIVATE ${exports})
endfunction()
