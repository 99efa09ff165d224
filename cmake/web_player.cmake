# The player in a browser: demo-player.js and demo-player.wasm, called by the hand-written page
# (the emscripten of Debian 12 cannot write the page itself at -O2), with the font the page's
# text is drawn in. web.sh adds the show.
add_executable(demo-player app/web_main.cpp)
target_link_libraries(demo-player PRIVATE demo_engine_whole)
set(font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
if(NOT EXISTS ${font})
  message(FATAL_ERROR "${font} is missing: install fonts-dejavu-core")
endif()
target_link_options(demo-player PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sFORCE_FILESYSTEM=1 -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
  -sDISABLE_EXCEPTION_CATCHING=0
  "-sEXPORTED_FUNCTIONS=_main,_demo_ok,_demo_adapter_changed,_malloc,_free"
  "-sEXPORTED_RUNTIME_METHODS=FS,callMain,ccall"
  --embed-file ${font}@/fonts/DejaVuSans.ttf)
set_target_properties(demo-player PROPERTIES SUFFIX ".js")
add_custom_command(TARGET demo-player POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/platform/web/index.html
    ${CMAKE_BINARY_DIR}/index.html)

# The show beside the page, from the desktop build (web.sh builds it first), and show.json, the
# list of its files that the page fetches.
set(DEMO_SHOW_DIR "${CMAKE_SOURCE_DIR}/build/show" CACHE PATH "The built show the page plays")
add_custom_target(web_show ALL
  COMMAND ${CMAKE_COMMAND} -DSHOW=${DEMO_SHOW_DIR} -DOUT=${CMAKE_BINARY_DIR}
    -P ${CMAKE_SOURCE_DIR}/cmake/web_show.cmake
  COMMENT "Putting the show beside the page")
