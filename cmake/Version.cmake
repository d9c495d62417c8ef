# The program's version is the project's three numbers and a build number counted from the repository's
# history (cmake/BuildNumber.cmake): 11.0.16.868. The target korvel_version works it out at every build,
# so a commit made after the build folder was configured still raises it; what it writes changes only
# when the number does, and only what reads it is rebuilt then.
set(KORVEL_VERSION_DIR ${CMAKE_BINARY_DIR}/version)
set(KORVEL_VERSION_FILE ${KORVEL_VERSION_DIR}/version.txt)
set(KORVEL_BUILD_NUMBER "" CACHE STRING "The build number (the version's fourth part); empty: the count of the repository's commits")
set(KORVEL_PACKAGE_MAINTAINER "Korvel maintainers <maintainers@users.noreply.c-seed-0c858831.example>"
    CACHE STRING "The maintainer of the Debian package: name <address>")
set(_korvel_version_command
    ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DOUT_DIR=${KORVEL_VERSION_DIR} -DPROJECT_VERSION=${PROJECT_VERSION}
    -DCHANGELOG_IN=${CMAKE_SOURCE_DIR}/data/debian/changelog.in "-DMAINTAINER=${KORVEL_PACKAGE_MAINTAINER}"
    -DKORVEL_BUILD_NUMBER=${KORVEL_BUILD_NUMBER} -P ${CMAKE_SOURCE_DIR}/cmake/BuildNumber.cmake)
# Once at configure time too, so that the files are there before anything reads them.
execute_process(COMMAND ${_korvel_version_command} COMMAND_ERROR_IS_FATAL ANY)
file(STRINGS ${KORVEL_VERSION_FILE} KORVEL_PACKAGE_VERSION LIMIT_COUNT 1)
add_custom_target(korvel_version ALL
                  COMMAND ${_korvel_version_command}
                  BYPRODUCTS ${KORVEL_VERSION_DIR}/BuildNumber.h ${KORVEL_VERSION_FILE} ${KORVEL_VERSION_DIR}/changelog.Debian
                  COMMENT "The program's version"
                  VERBATIM)
