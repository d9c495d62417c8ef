# The Debian package of the program: `cpack -G DEB` in the build folder makes korvel_<version>_<arch>.deb
# from what `cmake --install` installs, under /usr. The run-time libraries are named as Debian 12 names
# them, so that `apt install ./korvel_*.deb` brings in whatever is missing.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvel)
set(CPACK_PACKAGE_VENDOR "Korvel")
set(CPACK_PACKAGE_CONTACT "Korvel <korvel@localhost>")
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
    "libqt6core6 (>= 6.2), libqt6gui6 (>= 6.2), libqt6widgets6 (>= 6.2), libqt6network6 (>= 6.2), qt6-qpa-plugins, libsqlite3-0 (>= 3.37), libzip4, libpugixml1v5, libfreexl1, libcurl4, libstdc++6 (>= 12), libc6, fonts-dejavu-core")
# Opening printed forms, folders and the manual goes through the desktop's default programs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libreoffice-calc, libreoffice-writer, evince | okular | atril")
include(CPack)
