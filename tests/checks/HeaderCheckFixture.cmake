# Configures and builds the header check on tests/checks/data/header_check, the folders FOLDERS,
# (comma-separated) in BINARY (a fresh folder) with Ninja (MAKE_PROGRAM), the compiler COMPILER and the flags FLAGS.
#   EXPECT=pass: the build succeeds.
#   EXPECT=fail: the build fails in the units of the headers of FAILING (comma-separated) and no other.
foreach(v BINARY FOLDERS COMPILER MAKE_PROGRAM EXPECT)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "HeaderCheckFixture: give ${v}")
  endif()
endforeach()
string(REPLACE "," ";" FOLDERS "${FOLDERS}")
string(REPLACE "," ";" FAILING "${FAILING}")
get_filename_component(here ${CMAKE_CURRENT_LIST_DIR} ABSOLUTE)
file(REMOVE_RECURSE ${BINARY})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${here}/data/header_check -B ${BINARY} -G Ninja
    -DCMAKE_CXX_COMPILER=${COMPILER} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} "-DCMAKE_CXX_FLAGS=${FLAGS}"
    -DPUZZLE_CMAKE_DIR=${here}/../../cmake "-DFOLDERS=${FOLDERS}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "HeaderCheckFixture: configuring failed:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} -- -k 0
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(EXPECT STREQUAL "pass")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "HeaderCheckFixture: the check failed on self-contained headers")
  endif()
else()
  if(rc EQUAL 0)
    message(FATAL_ERROR "HeaderCheckFixture: the check passed on the planted headers")
  endif()
  foreach(h IN LISTS FAILING)
    string(MAKE_C_IDENTIFIER "${h}" unit)
    if(NOT out MATCHES "FAILED: [^\n]*${unit}\\.cpp\\.o")
      message(FATAL_ERROR "HeaderCheckFixture: ${h} was not reported")
    endif()
  endforeach()
  # Only the planted headers fail: the good ones beside them compiled.
  string(REGEX MATCHALL "FAILED: " failures "${out}")
  list(LENGTH failures n)
  list(LENGTH FAILING want)
  if(NOT n EQUAL want)
    message(FATAL_ERROR "HeaderCheckFixture: ${n} units failed, expected ${want}")
  endif()
endif()
message(STATUS "HeaderCheckFixture: ${EXPECT} as expected")
