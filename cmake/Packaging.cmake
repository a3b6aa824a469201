# A Debian package of the window program, quorvane-list, the manuals, the icon,
# the desktop entry and the AppStream metadata: cpack -G DEB in the build
# folder (scripts/package). It passes lintian with no error and no warning.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quorvane developers <quorvane@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "make numbered lists of web addresses")
# One text: a list here would reach the control file joined with ";".
string(CONCAT CPACK_PACKAGE_DESCRIPTION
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
# Stripped as Debian strips, in the staging tree before it is packed.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StripBinaries.cmake)

set(quorvane_docdir ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})

# The machine-readable copyright file, with the licence text of LICENSE
# (Debian calls the MIT licence "Expat"); every line of the text indented,
# an empty line written as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE quorvane_license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" quorvane_copyright "${quorvane_license}")
set(quorvane_copyright ${CMAKE_MATCH_1})
string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" quorvane_license "${quorvane_license}")
string(REGEX REPLACE "\n+$" "" quorvane_license "${quorvane_license}")
string(REPLACE "\n\n" "\n.\n" quorvane_license "${quorvane_license}")
string(REPLACE "\n" "\n " quorvane_license " ${quorvane_license}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/debian/copyright @ONLY CONTENT [[
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Quorvane
Upstream-Contact: @CPACK_PACKAGE_CONTACT@

Files: *
Copyright: @quorvane_copyright@
License: Expat
@quorvane_license@
]])
install(FILES ${CMAKE_BINARY_DIR}/debian/copyright DESTINATION ${quorvane_docdir})

# The changelog of a native package: one entry for the version being built.
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
quorvane_install_gzipped(${CMAKE_BINARY_DIR}/debian/changelog ${quorvane_docdir})

# The manual stands beside the executable, where Help > 指南 looks for it.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${CPACK_PACKAGE_NAME})

include(CPack)
