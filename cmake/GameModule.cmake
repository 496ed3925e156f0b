# Shared compile settings and the helpers every folder uses to declare its library and tests.

set(PLAYER_COMMON_FLAGS -ffp-contract=off -Wall -Wextra)
if(PLAYER_BUILD STREQUAL "test")
  set(PLAYER_SANITIZE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(-O1 -g ${PLAYER_SANITIZE} -Werror)
  add_link_options(${PLAYER_SANITIZE})
elseif(PLAYER_BUILD STREQUAL "tsan")
  set(PLAYER_SANITIZE -fsanitize=thread -fno-omit-frame-pointer)
  add_compile_options(-O1 -g ${PLAYER_SANITIZE} -Werror)
  add_link_options(${PLAYER_SANITIZE})
else()
  # Whole-program optimisation: the play rules call many small functions of other files once per
  # character and sub-step.
  add_compile_options(-O2 -g1 -flto=auto)
  add_link_options(-flto=auto)
  add_compile_definitions(NDEBUG)
endif()
add_compile_options(${PLAYER_COMMON_FLAGS})

# Game code and its tests see narrow literals as code page 932, the encoding of every text the
# player reads and writes. The platform layer keeps UTF-8 literals: it is where texts are converted.
set(PLAYER_GAME_TEXT_FLAGS -fexec-charset=CP932)

# player_library(NAME [PLATFORM] [DEPS libs...])
# One static library from every .cpp file of the calling folder.
function(player_library name)
  cmake_parse_arguments(ARG "PLATFORM" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(NOT ARG_PLATFORM)
    target_compile_options(${name} PRIVATE ${PLAYER_GAME_TEXT_FLAGS})
  endif()
endfunction()

# The leak checker's suppressions: libraries of the system whose own leaks a sanitized run does
# not fail on. Every test runs with them, and so do the players the whole-program tests start.
set(PLAYER_LSAN_SUPPRESSIONS ${CMAKE_CURRENT_LIST_DIR}/lsan-suppressions.txt)

# Seconds a test case may run before CTest stops it and counts it failed, so that a test that hangs
# fails the test command instead of stalling it. The slowest cases play a whole story or a score of
# short runs of the player in turn: a few minutes on two quiet cores, some ten minutes on a machine
# busy to five times its cores, where a player's threads wait their turn at every hand-over.
set(PLAYER_TEST_TIMEOUT 1800 CACHE STRING "seconds a test case may run")

# What every test runs with, as CTest properties: the headless host, the leak suppressions and the
# time-out.
set(PLAYER_TEST_PROPERTIES ENVIRONMENT "PLAYER_HOST=headless"
    ENVIRONMENT_MODIFICATION "LSAN_OPTIONS=set:suppressions=${PLAYER_LSAN_SUPPRESSIONS}")

# player_test(NAME [PLATFORM] [TIMEOUT seconds] SOURCES files... DEPS libs...)
# One GoogleTest executable; its cases are registered with CTest one by one, each with a time-out
# (PLAYER_TEST_TIMEOUT unless TIMEOUT gives another). A case's waits for what must come (a player's
# end, a thread's stop) give up at three quarters of that time-out (tests/CaseGuard.h): on any
# machine, however busy, only a hang reaches it, and the quarter left lets the case say so and end
# before CTest stops it.
function(player_test name)
  cmake_parse_arguments(ARG "PLATFORM" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${PLAYER_TEST_TIMEOUT})
  endif()
  math(EXPR guard "${ARG_TIMEOUT} * 3 / 4")
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE PLAYER_TEST_GUARD_SECONDS=${guard})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  if(NOT ARG_PLATFORM)
    target_compile_options(${name} PRIVATE ${PLAYER_GAME_TEXT_FLAGS})
  endif()
  # Parameterised suites name their instantiations themselves; CTest takes those names as they are.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ${PLAYER_TEST_PROPERTIES} TIMEOUT ${ARG_TIMEOUT})
endfunction()
