# The Debian package of the program: `cpack -G DEB` in the build folder makes korvel_<version>_<arch>.deb
# from what `cmake --install` installs, under /usr. The run-time libraries are named as Debian 12 names
# them, so that `apt install ./korvel_*.deb` brings in whatever is missing.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvel)
set(CPACK_PACKAGE_VENDOR "Korvel")
# The maintainer named in the package and its changelog (KORVEL_PACKAGE_MAINTAINER, cmake/Version.cmake):
# the address the project's maintainers commit under, unless the build names another.
set(CPACK_PACKAGE_CONTACT "${KORVEL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KORVEL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "организация питания детей в детском саду и школе и учет продуктов на складе")
set(CPACK_PACKAGE_DESCRIPTION
    "Korvel ведет справочники продуктов и блюд, технологические карты, нормы питания, план-меню, меню на день и меню-требования, приходы, расходы, списания, заказы и остатки склада, делает анализы меню и печатные формы.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Qt platform plugins (qt6-qpa-plugins) are what lets the program open a window on X11 or Wayland;
# the pictures and letters of the icons and printed forms are drawn in DejaVu Sans.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6core6 (>= 6.2), libqt6gui6 (>= 6.2), libqt6widgets6 (>= 6.2), libqt6network6 (>= 6.2), qt6-qpa-plugins, libsqlite3-0 (>= 3.37), libzip4, libpugixml1v5, libfreexl1, libcurl4, libstdc++6 (>= 12), libc6, fonts-dejavu-core, xdg-utils")
# Printed forms, folders and the manual are opened the way the desktop opens files: xdg-open, which asks
# xdg-mime for the program of the file's type (a dependency). What the program opens by default is
# recommended, so that apt installs it with the program unless told not to: the office program that
# opens the .xlsx and .docx forms with its Russian interface, a PDF viewer for the manual, a file manager
# for "Открыть папку" (a light one where the desktop has none), with what lets xdg-open tell a file's
# type and keep the desktop's list of programs by type (desktop-file-utils). The messages about a
# missing program name the first of each. The toolbars take their icons from the desktop's icon theme; Adwaita is
# the one the manual's pictures show, so it comes along on a system that has no theme yet.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "libreoffice-calc, libreoffice-writer, libreoffice-l10n-ru, evince | atril | okular | qpdfview, pcmanfm | nautilus | thunar | dolphin | caja | nemo, desktop-file-utils, libfile-mimeinfo-perl | file, shared-mime-info, qt6-translations-l10n, adwaita-icon-theme")
# The installed program is stripped; its debugging symbols stay in the build tree.
set(CPACK_STRIP_FILES ON)
# The copyright file and the changelog every Debian package carries in /usr/share/doc/korvel; the
# changelog names the version and is written with it at every build (cmake/Version.cmake).
find_program(GZIP_PROGRAM gzip REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/debian)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz
                   COMMAND ${GZIP_PROGRAM} -9nc ${KORVEL_VERSION_DIR}/changelog.Debian > ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz
                   DEPENDS ${KORVEL_VERSION_DIR}/changelog.Debian korvel_version
                   COMMENT "Compressing the package changelog")
add_custom_target(korvel_package_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz)
install(FILES ${CMAKE_SOURCE_DIR}/data/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz
        DESTINATION share/doc/korvel)
# The package is versioned as the program: the version the last build wrote, read when cpack runs, so
# a package made after a build that raised it carries the new one.
set(CPACK_PACKAGE_VERSION "${KORVEL_PACKAGE_VERSION}")
set(KORVEL_CPACK_VERSION_FILE "${KORVEL_VERSION_FILE}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/CPackVersion.cmake.in ${CMAKE_BINARY_DIR}/CPackVersion.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackVersion.cmake)
include(CPack)
