# The Debian package, made by CPack from the same install rules as `cmake --install`:
#   cpack -G DEB --config build/CPackConfig.cmake   (scripts/package.sh does it and checks it)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ondefica)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Onde Fica developers <ondefica@users.noreply.github.com>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client")
# The first line is the synopsis; the rest, the long description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "educational atlas of the world's places, in Portuguese
Onde Fica? (where is it?) shows 96 natural wonders, works of art, great
monuments and famous places on maps, with a page of text about each that can
be printed. It searches the world map for the places inside a movable target,
draws bar charts of the largest deserts, mountains, islands, lakes, rivers and
ocean trenches, and asks a timed multiple-choice questionnaire.
.
The program runs inside an emulated 1980s personal computer with a colour
graphics display, its speaker and a dot-matrix printer. All its texts are in
Portuguese.")
include(CPack)
