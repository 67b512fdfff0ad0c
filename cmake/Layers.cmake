# Every layer is compiled once (an object library) and linked twice: as the layer library the
# game and the tests use (shared; static with PUZZLE_STATIC_LAYERS) and as <target>_static, so the
# static boot check links the whole game statically, as a phone does, in every build.
function(puzzle_static_variants out)
  set(r)
  foreach(d ${ARGN})
    if(d MATCHES "^puzzle_")
      list(APPEND r ${d}_static)
    else()
      list(APPEND r ${d})
    endif()
  endforeach()
  set(${out} ${r} PARENT_SCOPE)
endfunction()

# puzzle_library(target folder [PUBLIC] deps... [PRIVATE deps...]): a library of every .cpp below
# `folder`; a folder without sources yet becomes an interface library so that the layers above
# can still name it. Deps before PRIVATE are public: the layers above see them. What a layer links
# PRIVATE stays its own business.
function(puzzle_library target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "PUBLIC;PRIVATE")
  set(public ${arg_UNPARSED_ARGUMENTS} ${arg_PUBLIC})
  set(private ${arg_PRIVATE})
  puzzle_static_variants(public_static ${public})
  puzzle_static_variants(private_static ${private})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(srcs)
    puzzle_component_list(list_cpp ${target} ${srcs})
    add_library(${target}_objects OBJECT ${srcs} ${list_cpp})
    target_include_directories(${target}_objects PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target}_objects PUBLIC ${public} ${private})
    if(PUZZLE_STATIC_LAYERS)
      add_library(${target} STATIC $<TARGET_OBJECTS:${target}_objects>)
    else()
      add_library(${target} SHARED $<TARGET_OBJECTS:${target}_objects>)
    endif()
    add_library(${target}_static STATIC $<TARGET_OBJECTS:${target}_objects>)
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_include_directories(${target}_static PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${public} PRIVATE ${private})
    target_link_libraries(${target}_static PUBLIC ${public_static} PRIVATE ${private_static})
  else()
    add_library(${target} INTERFACE)
    add_library(${target}_static INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_include_directories(${target}_static INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${public} ${private})
    target_link_libraries(${target}_static INTERFACE ${public_static} ${private_static})
  endif()
  set_property(GLOBAL PROPERTY PUZZLE_PUBLIC_DEPS_${target} ${public})
  set_property(GLOBAL PROPERTY PUZZLE_LINKED_DEPS_${target} ${public} ${private})
endfunction()

# ---- The layer arrows ----
# cmake/LayerArrows.txt is the one list of arrows: the layer libraries link what it names, and
# check_layers (tools/layers) reads the same file to allow each include.
set(PUZZLE_LAYER_ARROWS ${CMAKE_CURRENT_LIST_DIR}/LayerArrows.txt)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PUZZLE_LAYER_ARROWS})

# puzzle_layer_target(out layer): "platform/ui/render" -> puzzle_platform_ui_render.
function(puzzle_layer_target out layer)
  string(REPLACE "/" "_" t ${layer})
  set(${out} puzzle_${t} PARENT_SCOPE)
endfunction()

function(puzzle_layer_targets out)
  set(r)
  foreach(l ${ARGN})
    puzzle_layer_target(t ${l})
    list(APPEND r ${t})
  endforeach()
  set(${out} ${r} PARENT_SCOPE)
endfunction()

# Reads the list once: PUZZLE_ARROWS_PUBLIC_<target>, PUZZLE_ARROWS_PRIVATE_<target> for a layer,
# PUZZLE_ARROWS_GROUP_<target> for a group (global properties).
function(puzzle_read_layer_arrows)
  file(STRINGS ${PUZZLE_LAYER_ARROWS} lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*(#.*)?$")
      continue()
    endif()
    if(line MATCHES "^([A-Za-z0-9_/]+)[ \t]*=(.*)$")
      puzzle_layer_target(t ${CMAKE_MATCH_1})
      separate_arguments(members UNIX_COMMAND "${CMAKE_MATCH_2}")
      puzzle_layer_targets(members ${members})
      set_property(GLOBAL PROPERTY PUZZLE_ARROWS_GROUP_${t} ${members})
    elseif(line MATCHES "^([A-Za-z0-9_/]+):([^|]*)(\\|(.*))?$")
      puzzle_layer_target(t ${CMAKE_MATCH_1})
      set(pub "${CMAKE_MATCH_2}")
      set(priv "${CMAKE_MATCH_4}")
      if(pub MATCHES "\\*")
        continue()  # app: uses everything; it links what it names itself
      endif()
      separate_arguments(pub UNIX_COMMAND "${pub}")
      separate_arguments(priv UNIX_COMMAND "${priv}")
      puzzle_layer_targets(pub ${pub})
      puzzle_layer_targets(priv ${priv})
      set_property(GLOBAL PROPERTY PUZZLE_ARROWS_PUBLIC_${t} ${pub})
      set_property(GLOBAL PROPERTY PUZZLE_ARROWS_PRIVATE_${t} ${priv})
      set_property(GLOBAL PROPERTY PUZZLE_ARROWS_KNOWN_${t} TRUE)
    else()
      message(FATAL_ERROR "${PUZZLE_LAYER_ARROWS}: cannot read \"${line}\"")
    endif()
  endforeach()
endfunction()
puzzle_read_layer_arrows()

# puzzle_arrow_library(target folder [libs...] [PRIVATE libs...]): the library of a layer of the
# arrow list, linked to the layers the list names plus the (third-party) libraries given here.
function(puzzle_arrow_library target folder)
  get_property(known GLOBAL PROPERTY PUZZLE_ARROWS_KNOWN_${target})
  if(NOT known)
    message(FATAL_ERROR "${target} is not a layer of ${PUZZLE_LAYER_ARROWS}")
  endif()
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "PUBLIC;PRIVATE")
  get_property(pub GLOBAL PROPERTY PUZZLE_ARROWS_PUBLIC_${target})
  get_property(priv GLOBAL PROPERTY PUZZLE_ARROWS_PRIVATE_${target})
  puzzle_library(${target} ${folder} ${pub} ${arg_UNPARSED_ARGUMENTS} ${arg_PUBLIC} PRIVATE ${priv} ${arg_PRIVATE})
endfunction()

# One library per layer folder of src/.
function(puzzle_layer name)
  puzzle_arrow_library(puzzle_${name} ${CMAKE_SOURCE_DIR}/src/${name} ${ARGN})
endfunction()

# A part of a layer folder: src/<layer>/<part> (a part may sit in a sub-folder, "ui/render"
# becomes puzzle_<layer>_ui_render).
function(puzzle_part layer part)
  string(REPLACE "/" "_" name ${part})
  puzzle_arrow_library(puzzle_${layer}_${name} ${CMAKE_SOURCE_DIR}/src/${layer}/${part} ${ARGN})
endfunction()

# puzzle_layer_group(group): the interface target of a group of the arrow list.
function(puzzle_layer_group group)
  puzzle_layer_target(t ${group})
  get_property(members GLOBAL PROPERTY PUZZLE_ARROWS_GROUP_${t})
  if(NOT members)
    message(FATAL_ERROR "${group} is not a group of ${PUZZLE_LAYER_ARROWS}")
  endif()
  puzzle_umbrella(${t} ${members})
endfunction()

# puzzle_umbrella(target parts...): an interface target naming every part, for the layers above.
function(puzzle_umbrella target)
  add_library(${target} INTERFACE)
  target_link_libraries(${target} INTERFACE ${ARGN})
  puzzle_static_variants(parts_static ${ARGN})
  add_library(${target}_static INTERFACE)
  target_link_libraries(${target}_static INTERFACE ${parts_static})
  set_property(GLOBAL PROPERTY PUZZLE_PUBLIC_DEPS_${target} ${ARGN})
endfunction()

# puzzle_component_list(out target sources...): the layer's component list, generated at build
# time from the REGISTER_COMPONENT entries of its sources (cmake/ComponentList.cmake), so a
# component is named in one place. Defines RegisterLayerComponents_<target without puzzle_>(),
# which the layer's register call runs.
function(puzzle_component_list out target)
  string(REGEX REPLACE "^puzzle_" "" name ${target})
  set(dir ${CMAKE_BINARY_DIR}/components)
  set(cpp ${dir}/${name}_components.cpp)
  file(CONFIGURE OUTPUT ${dir}/${name}.sources CONTENT "${ARGN}")
  add_custom_command(OUTPUT ${cpp} ${dir}/${name}.stamp
    COMMAND ${CMAKE_COMMAND} -DSOURCES=${dir}/${name}.sources -DNAME=${name} -DOUT=${cpp}
      -P ${CMAKE_SOURCE_DIR}/cmake/ComponentList.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${dir}/${name}.stamp
    DEPENDS ${ARGN} ${dir}/${name}.sources ${CMAKE_SOURCE_DIR}/cmake/ComponentList.cmake
    COMMENT "Component list of ${name}" VERBATIM)
  set(${out} ${cpp} PARENT_SCOPE)
endfunction()

# puzzle_register_call(target header call): the register call of a layer (or part), run by a
# program that links it. Each register call runs those of the layers it links first, so a
# program runs only the calls of the layers it names.
function(puzzle_register_call target header call)
  set_property(GLOBAL PROPERTY PUZZLE_REGISTER_${target} "${header}|${call}")
endfunction()

# _puzzle_below(out lib): every layer target `lib` links, public or private, at any depth.
function(_puzzle_below out lib)
  get_property(todo GLOBAL PROPERTY PUZZLE_LINKED_DEPS_${lib})
  get_property(more GLOBAL PROPERTY PUZZLE_PUBLIC_DEPS_${lib})
  list(APPEND todo ${more})
  set(seen)
  while(todo)
    list(POP_FRONT todo t)
    if(NOT t MATCHES "^puzzle_" OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_property(deps GLOBAL PROPERTY PUZZLE_LINKED_DEPS_${t})
    get_property(more GLOBAL PROPERTY PUZZLE_PUBLIC_DEPS_${t})
    list(APPEND todo ${deps} ${more})
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# puzzle_register_calls_of(out libs...): the register calls of the top layers among `libs`. A lib
# without a call (an umbrella, a part with nothing to register) is looked through; a layer that
# another one with a call links is left out, since that call runs its call.
function(puzzle_register_calls_of out)
  set(todo ${ARGN})
  set(seen)
  set(with_call)
  while(todo)
    list(POP_FRONT todo t)
    if(NOT t MATCHES "^puzzle_" OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_property(call GLOBAL PROPERTY PUZZLE_REGISTER_${t})
    if(call)
      list(APPEND with_call ${t})
    else()
      get_property(deps GLOBAL PROPERTY PUZZLE_PUBLIC_DEPS_${t})
      list(APPEND todo ${deps})
    endif()
  endwhile()
  set(covered)
  foreach(t ${with_call})
    _puzzle_below(below ${t})
    list(APPEND covered ${below})
  endforeach()
  set(calls)
  foreach(t ${with_call})
    if(NOT t IN_LIST covered)
      get_property(call GLOBAL PROPERTY PUZZLE_REGISTER_${t})
      list(APPEND calls "${call}")
    endif()
  endforeach()
  set(${out} ${calls} PARENT_SCOPE)
endfunction()

# puzzle_register_linked_layers(target libs...): gives the test executable `target`
# testsupport::RegisterLinkedLayers(), which runs the register calls of `libs`. Register calls
# are declared at the end of configuring, so this is written then.
function(puzzle_register_linked_layers target)
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY \${CMAKE_SOURCE_DIR} CALL _puzzle_write_linked_layers ${target} ${ARGN})")
  target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/components/${target}_register.cpp)
endfunction()

function(_puzzle_write_linked_layers target)
  puzzle_register_calls_of(calls ${ARGN})
  set(includes "")
  set(body "")
  foreach(c ${calls})
    string(REPLACE "|" ";" c "${c}")
    list(GET c 0 header)
    list(GET c 1 call)
    string(APPEND includes "#include \"${header}\"\n")
    string(APPEND body "    ${call}();\n")
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/components/${target}_register.cpp CONTENT
"// Generated by cmake/Layers.cmake: the register calls of the layers ${target} names.
${includes}#include \"support/TestEngine.h\"

void testsupport::RegisterLinkedLayers() {
${body}}
" @ONLY)
endfunction()

# The end-to-end sources (E2E*.cpp, anything under an e2e/ folder) run the game binary; they build
# into test_e2e only, never into a folder's unit test executable.
set(PUZZLE_E2E_SOURCE_REGEX "(/e2e/|E2E[^/]*\\.cpp$)")

# puzzle_test(folder libs...): one GoogleTest executable test_<folder with _> from tests/<folder>.
function(puzzle_test folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "${PUZZLE_E2E_SOURCE_REGEX}")
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" name ${folder})
  puzzle_test_executable(test_${name} ${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE ${ARGN})
  puzzle_register_linked_layers(test_${name} ${ARGN})
endfunction()

# puzzle_test_executable(target label sources...): a GoogleTest executable with the test support,
# its tests discovered into CTest under the given label.
function(puzzle_test_executable target label)
  add_executable(${target} ${ARGN})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE puzzle_testsupport GTest::gtest GTest::gmock)
  # gtest and the standard headers dominate test compile time; parse them once per executable.
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <string> <vector> <memory>
    <functional> <map> <algorithm>)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${label} TIMEOUT 300)
endfunction()
