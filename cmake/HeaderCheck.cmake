# Header self-containment: every header of the given folders compiled alone, in a translation
# unit of its own that includes it twice (a header that leans on an include its includer happens
# to make fails, and so does one without an include guard or #pragma once). Unity batches hide
# both, so this covers the folders that no build compiles file by file. The units are generated
# from a glob at configure time, so a new header is covered without being listed.
#
# puzzle_header_check(target ROOT <dir> FOLDERS <folders under ROOT...> [LINK <targets...>])
# adds the object library `target` (part of the default build). LINK gives the include folders,
# definitions and third-party headers the headers may use (the layers' object libraries).
function(puzzle_header_check target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ROOT" "FOLDERS;LINK")
  if(NOT arg_ROOT OR NOT arg_FOLDERS)
    message(FATAL_ERROR "puzzle_header_check: give ROOT and FOLDERS")
  endif()
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(units)
  foreach(folder IN LISTS arg_FOLDERS)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${arg_ROOT}
      ${arg_ROOT}/${folder}/*.h ${arg_ROOT}/${folder}/*.hpp)
    list(SORT headers)
    foreach(h IN LISTS headers)
      string(MAKE_C_IDENTIFIER "${h}" unit)
      set(cpp ${out_dir}/${unit}.cpp)
      # file(CONFIGURE) rewrites a unit only when its text changes, so a reconfigure rebuilds nothing.
      file(CONFIGURE OUTPUT ${cpp} CONTENT "#include \"${h}\"\n#include \"${h}\"\n" @ONLY)
      list(APPEND units ${cpp})
    endforeach()
  endforeach()
  if(NOT units)
    message(FATAL_ERROR "puzzle_header_check: no headers under ${arg_ROOT}/{${arg_FOLDERS}}")
  endif()
  add_library(${target} OBJECT ${units})
  # Each header alone: no batches, no precompiled prefix that would bring includes along.
  set_target_properties(${target} PROPERTIES UNITY_BUILD OFF DISABLE_PRECOMPILE_HEADERS ON)
  target_include_directories(${target} PRIVATE ${arg_ROOT})
  if(arg_LINK)
    target_link_libraries(${target} PRIVATE ${arg_LINK})
  endif()
  list(LENGTH units n)
  message(STATUS "${target}: ${n} headers of ${arg_FOLDERS}")
endfunction()
