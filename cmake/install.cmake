# What `cmake --install` lays out, in Debian's layout below any prefix: the four programs, the
# helper demotool starts, the bundled show, the menu entry with its icons and AppStream
# metainfo, the manual pages, bash completion, and the copyright and changelog.
set(packaging_source ${CMAKE_SOURCE_DIR}/packaging)
set(packaging_build ${CMAKE_BINARY_DIR}/packaging)

# The packaging changelog's last entry dates the release: the manual pages, the metainfo and the
# package take their dates from it, so the same commit gives the same files.
find_program(DPKG_PARSECHANGELOG dpkg-parsechangelog REQUIRED)
foreach(field Version Timestamp)
  execute_process(COMMAND ${DPKG_PARSECHANGELOG} -l ${packaging_source}/changelog -S${field}
    OUTPUT_VARIABLE changelog_${field} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${packaging_source}/changelog)
if(NOT changelog_Version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog: its last entry is ${changelog_Version}, the project "
    "is ${PROJECT_VERSION}; give the release an entry")
endif()
set(DEMO_RELEASE_EPOCH ${changelog_Timestamp})
set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${DEMO_RELEASE_EPOCH})
string(TIMESTAMP release_date "%Y-%m-%d" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")

install(TARGETS demotool demo-capture demo-preview demo-player
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS demotool-show RUNTIME DESTINATION ${DEMO_HELPER_DIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/show/ DESTINATION ${DEMO_SHOW_DIR})

# The menu entry starts the player in the show's folder, where it reads demo.dat. The folder is
# known only when installing (cmake --install --prefix P), so the entry is written then.
install(CODE "
  set(DEMO_APP_ID ${DEMO_APP_ID})
  set(show_folder \"\${CMAKE_INSTALL_PREFIX}/${DEMO_SHOW_DIR}\")
  set(entry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/${DEMO_APP_ID}.desktop\")
  message(STATUS \"Installing: \${entry}\")
  configure_file(${packaging_source}/demo-player.desktop.in \${entry} @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \${entry})
")
configure_file(${packaging_source}/metainfo.xml.in
  ${packaging_build}/${DEMO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${packaging_build}/${DEMO_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon in the hicolor theme at the usual sizes, drawn from the window's own icon.
add_executable(demo-icons ${packaging_source}/icons.cpp)
target_link_libraries(demo-icons PRIVATE demo_platform demo_tool_archive)
set_target_properties(demo-icons PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${packaging_build})
set(icon_sizes 16 22 24 32 48 64 128 256)
set(icons)
foreach(size IN LISTS icon_sizes)
  set(icon ${packaging_build}/hicolor/${size}x${size}/apps/${DEMO_APP_ID}.png)
  list(APPEND icons ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_command(OUTPUT ${icons}
  COMMAND demo-icons ${CMAKE_SOURCE_DIR}/resources/icon.bmp ${packaging_build}/hicolor
    ${DEMO_APP_ID} ${icon_sizes}
  DEPENDS demo-icons ${CMAKE_SOURCE_DIR}/resources/icon.bmp
  COMMENT "Drawing the menu entry's icons")

# Manual pages from the programs' own --help, so they say what the programs do.
find_program(HELP2MAN help2man REQUIRED)
set(man_folder ${packaging_build}/man)
add_custom_command(OUTPUT ${man_folder}/demotool.1.gz
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${DEMO_RELEASE_EPOCH}
    ${packaging_source}/man_pages.sh ${CMAKE_BINARY_DIR} ${man_folder} ${PROJECT_VERSION}
  DEPENDS ${packaging_source}/man_pages.sh demotool demotool-show demo-player demo-capture
    demo-preview
  COMMENT "Writing the manual pages")
install(DIRECTORY ${man_folder}/ DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${packaging_source}/demotool.bash-completion
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME demotool)

add_custom_command(OUTPUT ${packaging_build}/changelog.gz
  COMMAND gzip -9n < ${packaging_source}/changelog > ${packaging_build}/changelog.gz
  DEPENDS ${packaging_source}/changelog
  COMMENT "Compressing the changelog")
install(FILES ${packaging_source}/copyright ${packaging_build}/changelog.gz
  DESTINATION ${DEMO_DOC_DIR})

add_custom_target(demo_install_files ALL
  DEPENDS ${icons} ${man_folder}/demotool.1.gz ${packaging_build}/changelog.gz)

include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)
