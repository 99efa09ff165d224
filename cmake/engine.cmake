# The engine is one library that every program and test links whole (demo_engine_whole), so the
# static registration objects of commands and effects are never dropped by the linker.
set(DEMO_ENGINE_FOLDERS archive stage script textures effects scene app)
set(DEMO_ENGINE_SOURCES)
foreach(folder IN LISTS DEMO_ENGINE_FOLDERS)
  file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  list(APPEND DEMO_ENGINE_SOURCES ${folder_sources})
endforeach()
# The program entry is not part of the library.
list(FILTER DEMO_ENGINE_SOURCES EXCLUDE REGEX "/app/main\\.cpp$")

add_library(demo_engine STATIC ${DEMO_ENGINE_SOURCES})
target_include_directories(demo_engine PUBLIC ${CMAKE_SOURCE_DIR})
foreach(part sound system)
  add_subdirectory(${CMAKE_SOURCE_DIR}/platform/${part} ${CMAKE_BINARY_DIR}/platform/${part})
  target_link_libraries(demo_engine PUBLIC demo_${part})
endforeach()
# The mode dialog and its toolkit go only into the player (and its tests).
add_subdirectory(${CMAKE_SOURCE_DIR}/platform/dialog ${CMAKE_BINARY_DIR}/platform/dialog)
if(EXISTS ${CMAKE_SOURCE_DIR}/platform/CMakeLists.txt)
  add_subdirectory(${CMAKE_SOURCE_DIR}/platform ${CMAKE_BINARY_DIR}/platform)
  target_link_libraries(demo_engine PUBLIC demo_platform)
endif()

add_library(demo_engine_whole INTERFACE)
target_link_libraries(demo_engine_whole INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,demo_engine>")
