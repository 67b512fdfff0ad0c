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

# puzzle_test(folder libs...): one GoogleTest executable test_<folder with _> from tests/<folder>.
# Test suites named E2E... run the game binary; the sanitizer run leaves them out (ctest -E E2E).
function(puzzle_test folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" name ${folder})
  add_executable(test_${name} ${srcs})
  target_include_directories(test_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(test_${name} PRIVATE ${ARGN} puzzle_testsupport GTest::gtest GTest::gmock)
  # gtest and the standard headers dominate test compile time; parse them once per executable.
  target_precompile_headers(test_${name} PRIVATE <gtest/gtest.h> <string> <vector> <memory>
    <functional> <map> <algorithm>)
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${name} TIMEOUT 300)
endfunction()
