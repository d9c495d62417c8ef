# Run at every build (cmake -P): works out the build number, the fourth part of the program's version,
# and writes what carries it, each file only when its text changes (so nothing is rebuilt for nothing):
#   OUT_DIR/BuildNumber.h          #define KORVEL_BUILD_NUMBER <n>, read by the program's version
#   OUT_DIR/version.txt            <major>.<minor>.<revision>.<n>, read by the manual and the package
#   OUT_DIR/changelog.Debian       the package's changelog, from CHANGELOG_IN
#
# The build number is the count of the commits of the history the source stands on, so every commit
# makes a package version higher than the one before, and `apt install` of a newer build replaces an
# older one. A clone made with --depth holds only part of the history and would count too few: then the
# number given by KORVEL_BUILD_NUMBER (the environment or -D) is taken, and without it the build says so
# and counts what it has. Without git (a source archive) the number is KORVEL_BUILD_NUMBER or 0.
#
# Inputs (-D): SOURCE_DIR, OUT_DIR, PROJECT_VERSION, CHANGELOG_IN, MAINTAINER, and optionally
# KORVEL_BUILD_NUMBER.

if(NOT DEFINED KORVEL_BUILD_NUMBER OR KORVEL_BUILD_NUMBER STREQUAL "")
  set(KORVEL_BUILD_NUMBER "$ENV{KORVEL_BUILD_NUMBER}")
endif()

set(_number "")
set(_date "")
find_program(_git git)
if(_git AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${_git}" -C "${SOURCE_DIR}" rev-list --count HEAD
                  OUTPUT_VARIABLE _count OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _rc ERROR_QUIET)
  execute_process(COMMAND "${_git}" -C "${SOURCE_DIR}" rev-parse --is-shallow-repository
                  OUTPUT_VARIABLE _shallow OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  # The changelog is dated by the commit, so that two builds of one commit make the same package.
  execute_process(COMMAND "${_git}" -C "${SOURCE_DIR}" log -1 --format=%cD
                  OUTPUT_VARIABLE _date OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(_rc EQUAL 0 AND _count MATCHES "^[0-9]+$")
    if(NOT KORVEL_BUILD_NUMBER STREQUAL "")
      set(_number "${KORVEL_BUILD_NUMBER}")
    else()
      set(_number "${_count}")
      if(_shallow STREQUAL "true")
        message(WARNING "The source is a shallow clone: the build number ${_count} counts only the commits fetched, "
                        "so this package's version may be lower than an earlier build's. Fetch the whole history "
                        "(git fetch --unshallow) or give the number as KORVEL_BUILD_NUMBER.")
      endif()
    endif()
  endif()
endif()
if(_number STREQUAL "")
  if(NOT KORVEL_BUILD_NUMBER STREQUAL "")
    set(_number "${KORVEL_BUILD_NUMBER}")
  else()
    set(_number 0)
  endif()
endif()
if(NOT _number MATCHES "^[0-9]+$")
  message(FATAL_ERROR "The build number \"${_number}\" is not a whole number.")
endif()
if(_date STREQUAL "")
  string(TIMESTAMP _date "%a, %d %b %Y %H:%M:%S +0000" UTC)
endif()

set(KORVEL_PACKAGE_VERSION "${PROJECT_VERSION}.${_number}")
file(CONFIGURE OUTPUT "${OUT_DIR}/BuildNumber.h" CONTENT "#define KORVEL_BUILD_NUMBER ${_number}\n")
file(CONFIGURE OUTPUT "${OUT_DIR}/version.txt" CONTENT "${KORVEL_PACKAGE_VERSION}\n")
set(KORVEL_PACKAGE_MAINTAINER "${MAINTAINER}")
set(KORVEL_CHANGELOG_DATE "${_date}")
configure_file("${CHANGELOG_IN}" "${OUT_DIR}/changelog.Debian" @ONLY)
