# Every program the build, the tests and the manual's pictures start by name must be there when the build
# is configured: a missing one would leave a picture of the manual or a check of the tests out much later.
# The list with each program's Debian package is scripts/programs.list (scripts/install-deps.sh installs
# them); configuring stops at the first missing program, naming it and its package.
file(STRINGS ${CMAKE_SOURCE_DIR}/scripts/programs.list _korvel_program_lines REGEX "^[^#]")
set(_korvel_missing_programs "")
foreach(_line IN LISTS _korvel_program_lines)
  string(REGEX MATCH "^([^ \t]+)[ \t]+([^ \t]+)" _ "${_line}")
  set(_program ${CMAKE_MATCH_1})
  set(_package ${CMAKE_MATCH_2})
  if(NOT _program)
    continue()
  endif()
  string(MAKE_C_IDENTIFIER "KORVEL_PROGRAM_${_program}" _var)
  find_program(${_var} ${_program})
  if(NOT ${_var})
    list(APPEND _korvel_missing_programs "${_program} (Debian package ${_package})")
  endif()
endforeach()
if(_korvel_missing_programs)
  list(JOIN _korvel_missing_programs ", " _missing)
  message(FATAL_ERROR "Programs the build and the tests start are missing: ${_missing}. "
                      "Install them with `bash scripts/install-deps.sh` (or apt install the packages named) and configure again.")
endif()
