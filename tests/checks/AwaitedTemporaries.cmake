# Fails when a co_await expression awaits a WaitWhile / WaitUntil built from a capturing lambda
# (the rule beside the awaiters in platform/core/Coroutine.h: g++ 12 destroys that temporary's
# captures twice). Name the awaiter and await the name instead.
#   cmake -DROOTS="<dir>;<dir>" [-DEXCLUDE=<dir>] -P AwaitedTemporaries.cmake
if(NOT ROOTS)
  message(FATAL_ERROR "AwaitedTemporaries: give ROOTS")
endif()
set(ws "[ \t\r\n]*")
set(pattern "co_await${ws}[A-Za-z_:]*Wait(While|Until)${ws}\\(${ws}\\[${ws}[^] \t\r\n]")
set(found 0)
foreach(root IN LISTS ROOTS)
  file(GLOB_RECURSE files LIST_DIRECTORIES false "${root}/*.cpp" "${root}/*.cc" "${root}/*.h" "${root}/*.hpp")
  list(SORT files)
  foreach(f IN LISTS files)
    if(EXCLUDE AND f MATCHES "^${EXCLUDE}/")
      continue()
    endif()
    file(READ "${f}" text)
    # Comments may show the pattern (the rule itself does).
    string(REGEX REPLACE "//[^\n]*" "" code "${text}")
    set(consumed 0)  # lines already cut off the front of `code`
    while(code MATCHES "${pattern}")
      string(FIND "${code}" "${CMAKE_MATCH_0}" at)
      string(SUBSTRING "${code}" 0 ${at} before)
      string(REGEX MATCHALL "\n" newlines "${before}")
      list(LENGTH newlines line)
      math(EXPR line "${consumed} + ${line} + 1")
      message(NOTICE "${f}:${line}: co_await on a WaitWhile/WaitUntil temporary built from a capturing lambda; "
                     "name the awaiter and co_await the name")
      math(EXPR found "${found} + 1")
      math(EXPR consumed "${line} - 1")
      string(SUBSTRING "${code}" ${at} -1 code)
      string(SUBSTRING "${code}" 8 -1 code)  # past this "co_await"
    endwhile()
  endforeach()
endforeach()
if(found EQUAL 0)
  message(STATUS "AwaitedTemporaries: none in ${ROOTS}")
else()
  message(FATAL_ERROR "AwaitedTemporaries: ${found} found")
endif()
