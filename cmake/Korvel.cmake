# Helpers shared by every directory: one static library per source directory, one test program
# per test directory, one benchmark program per bench directory.

set(KORVEL_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# korvel_library(<target> [DEPS <targets...>])
# Builds the *.cpp and *.h of the calling directory (not its sub-directories) into a static library.
function(korvel_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(NOT _sources)
    # An area whose code has not been written yet: a library with nothing in it, so that the
    # areas above it can already name it.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE Qt6::Core Qt6::Gui Qt6::Widgets ${ARG_DEPS})
    return()
  endif()
  add_library(${target} STATIC ${_sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE ${KORVEL_WARNINGS})
  target_link_libraries(${target} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets ${ARG_DEPS})
endfunction()

# korvel_test(<name> [SHARDS <n>] [COST <seconds>] [DEPS <targets...>])
# One GoogleTest program of the calling directory's *.cpp, run by CTest under the offscreen platform
# with KORVEL_HOME and the settings folder pointed at fresh temporary folders (tests/support does that).
# A long program is run as SHARDS tests <name>_1 … <name>_<n>, each a share of its cases (GoogleTest's
# sharding), so they run side by side and each keeps well inside the time limit on a small or busy
# machine. COST is about how long each of its tests runs: CTest starts the long ones first, so a machine
# of two cores does not end the suite waiting on one long test started last.
function(korvel_test name)
  cmake_parse_arguments(ARG "" "SHARDS;COST" "DEPS" ${ARGN})
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(_exe test_${name})
  add_executable(${_exe} ${_sources})
  target_compile_options(${_exe} PRIVATE ${KORVEL_WARNINGS})
  target_link_libraries(${_exe} PRIVATE korvel_testsupport ${ARG_DEPS} GTest::gtest GTest::gmock Qt6::Test)
  target_include_directories(${_exe} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  if(ARG_SHARDS AND ARG_SHARDS GREATER 1)
    math(EXPR _last "${ARG_SHARDS} - 1")
    foreach(_i RANGE ${_last})
      math(EXPR _n "${_i} + 1")
      add_test(NAME ${name}_${_n} COMMAND ${_exe})
      set_tests_properties(${name}_${_n} PROPERTIES TIMEOUT 900 COST ${ARG_COST}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${_i}")
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${_exe})
    set_tests_properties(${name} PROPERTIES TIMEOUT 900 COST ${ARG_COST}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
  endif()
endfunction()

# korvel_benchmark(<name> [NO_CHECK] [DEPS <targets...>])
# One benchmark program of the calling directory's *.cpp. CTest runs it as agree_<name> with "--check":
# small data, one pass of each side, no timing, failing when the program's side and the raw side differ.
# NO_CHECK marks a program that times the program alone and has no second side to agree with.
function(korvel_benchmark name)
  cmake_parse_arguments(ARG "NO_CHECK" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(_exe bench_${name})
  add_executable(${_exe} ${_sources})
  target_compile_options(${_exe} PRIVATE ${KORVEL_WARNINGS})
  target_include_directories(${_exe} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/bench)
  target_link_libraries(${_exe} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  if(NOT ARG_NO_CHECK)
    add_test(NAME agree_${name} COMMAND ${_exe} --check)
    set_tests_properties(agree_${name} PROPERTIES TIMEOUT 600
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
  endif()
endfunction()

# Adds each listed sub-directory that has a CMakeLists.txt, so directories can be filled in any order.
function(korvel_add_dirs)
  foreach(_d ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_d}/CMakeLists.txt)
      add_subdirectory(${_d})
    endif()
  endforeach()
endfunction()
