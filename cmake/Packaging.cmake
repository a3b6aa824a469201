# A Debian package of the window program, quorvane-list, the manual, the icon
# and the desktop entry: cpack -G DEB in the build folder (scripts/package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quorvane developers <quorvane@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "make numbered lists of web addresses")
set(CPACK_PACKAGE_DESCRIPTION
    "Quorvane makes a numbered list of web addresses, one per line: a base address,\n"
    "a file-name prefix, every number from a first to a last (optionally padded)\n"
    "and a suffix. The window shows the list for editing, copying and saving;\n"
    "quorvane-list writes the same list for scripts and pipelines.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the shared libraries: the platform plugins and a font for the Chinese captions.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-wqy-microhei | fonts-noto-cjk")
# The Wayland platform, for a Wayland session with no X server.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-wayland")
set(CPACK_STRIP_FILES ON)
include(CPack)
