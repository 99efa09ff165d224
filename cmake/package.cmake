# `cpack -G DEB` in the build folder: demo-engine_VERSION_amd64.deb of what cmake --install lays
# out below /usr, its dependencies computed from the binaries by dpkg-shlibdeps, its binaries
# stripped, its dates those of the changelog's last entry.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME demo-engine)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Demo Engine developers")
set(CPACK_PACKAGE_CONTACT "Demo Engine developers <developers@demo-engine.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# OpenGL without a GPU driver of its own, a font for the texts, ffmpeg for demo-capture --video.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, fonts-dejavu-core, ffmpeg")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "player of a pre-authored audiovisual demo show")
set(CPACK_PACKAGE_DESCRIPTION "Demo Player plays one audiovisual show full screen from its start to its
end: after a dialog that chooses the display mode, a timeline of 3D
scenes, fades, pictures, scrolling text, grids and deformations runs in
time with the music.

The package holds the bundled show and the tools its authors use:
demotool packs, lists, extracts and compiles show data, demo-preview
plays a show folder in a window and rebuilds it as its files change, and
demo-capture renders a show to pictures or a video.")
# Read by cpack when it runs: the package's file dates are the release's.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/packaging/cpack_options.cmake)
file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE}
  CONTENT "set(ENV{SOURCE_DATE_EPOCH} ${DEMO_RELEASE_EPOCH})\n")
include(CPack)
