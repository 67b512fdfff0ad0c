# puzzle_library(target folder deps...): a shared library of every .cpp below `folder`; a folder
# without sources yet becomes an interface library so that the layers above can still name it.
function(puzzle_library target folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(srcs)
    add_library(${target} SHARED ${srcs})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARGN})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARGN})
  endif()
endfunction()

# One library per layer folder of src/.
function(puzzle_layer name)
  puzzle_library(puzzle_${name} ${CMAKE_SOURCE_DIR}/src/${name} ${ARGN})
endfunction()

# A part of a layer folder: src/<layer>/<part>.
function(puzzle_part layer part)
  puzzle_library(puzzle_${layer}_${part} ${CMAKE_SOURCE_DIR}/src/${layer}/${part} ${ARGN})
endfunction()

# The end-to-end sources (E2E*.cpp, anything under an e2e/ folder) run the game binary; they build
# into test_e2e only, never into a folder's unit test executable.
set(PUZZLE_E2E_SOURCE_REGEX "(/e2e/|/E2E[^/]*\\.cpp$)")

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
