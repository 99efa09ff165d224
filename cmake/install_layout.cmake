# Where things are installed below the prefix, in Debian's layout. demotool finds its helper
# relative to its own place, so an installed tree works wherever it is unpacked.
include(GNUInstallDirs)
set(DEMO_APP_ID org.demoengine.player)
set(DEMO_HELPER_DIR lib/demo-engine CACHE STRING "Where demotool-show is installed, below the prefix")
set(DEMO_SHOW_DIR ${CMAKE_INSTALL_DATADIR}/demo-engine/show)
set(DEMO_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/demo-engine)

file(RELATIVE_PATH helper_from_bin /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${DEMO_HELPER_DIR})
target_compile_definitions(demotool PRIVATE DEMO_HELPER_FROM_BIN="${helper_from_bin}")
