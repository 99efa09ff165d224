# Every folder of the engine is a static library of its own, linked in the order of the layers:
# platform (and base, the header of assertions), archive, stage, script, textures, effects,
# scene, then app (the program's shell).
#
# A library sees the headers of its own folder and of the layers it links, nothing else: its
# include folder (build/layers/<library>/) holds one link, to its source folder, and consumers
# get the include folders of everything they link. An include of a layer above therefore does
# not compile. The libraries of self-registering commands and effects (script, effects, scene)
# are always linked whole, so that the linker keeps their registration objects.

# CMake knows no whole-archive linking for emscripten's linker, which takes the usual flags.
if(EMSCRIPTEN)
  set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE
    "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
  set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
endif()

# Makes the library's headers, the source folder of that name, visible to it and to its users.
function(demo_layer_headers target folder)
  set(headers ${CMAKE_BINARY_DIR}/layers/${target})
  file(MAKE_DIRECTORY ${headers})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${headers}/${folder} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${headers})
  else()
    target_include_directories(${target} PUBLIC ${headers})
  endif()
endfunction()

# demo_layer(FOLDER [SELF_REGISTERING] DEPENDS library... [EXCLUDE file...]): the library
# demo_FOLDER of every .cpp file below FOLDER but the excluded ones (the other build's variants),
# linking the libraries of the layers right below it.
function(demo_layer folder)
  cmake_parse_arguments(PARSE_ARGV 1 layer "SELF_REGISTERING" "" "DEPENDS;EXCLUDE")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  # The program's entries are the players' alone.
  list(FILTER sources EXCLUDE REGEX "/app/(web_)?main\\.cpp$")
  foreach(excluded IN LISTS layer_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${folder}/${excluded})
  endforeach()
  add_library(demo_${folder} STATIC ${sources})
  demo_layer_headers(demo_${folder} ${folder})
  foreach(dependency IN LISTS layer_DEPENDS)
    get_target_property(whole ${dependency} DEMO_SELF_REGISTERING)
    if(whole)
      target_link_libraries(demo_${folder} PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,${dependency}>")
    else()
      target_link_libraries(demo_${folder} PUBLIC ${dependency})
    endif()
  endforeach()
  set_target_properties(demo_${folder} PROPERTIES DEMO_SELF_REGISTERING ${layer_SELF_REGISTERING})
endfunction()

# The platform: the device and D3DX (demo_platform), sound, the system's message boxes and
# counter, and the mode dialog's toolkit, which only the player and its tests link.
# In a browser (EMSCRIPTEN) platform/web gives the same libraries over the page's APIs.
if(EMSCRIPTEN)
  add_subdirectory(${CMAKE_SOURCE_DIR}/platform/web ${CMAKE_BINARY_DIR}/platform)
  set(platform_libraries demo_platform demo_sound demo_system)
else()
  add_subdirectory(${CMAKE_SOURCE_DIR}/platform ${CMAKE_BINARY_DIR}/platform)
  foreach(part sound system dialog)
    add_subdirectory(${CMAKE_SOURCE_DIR}/platform/${part} ${CMAKE_BINARY_DIR}/platform/${part})
  endforeach()
  set(platform_libraries demo_platform demo_sound demo_system demo_dialog)
endif()
foreach(library IN LISTS platform_libraries)
  set_target_properties(${library} PROPERTIES DEMO_SELF_REGISTERING FALSE)
endforeach()

# What every layer above the platform may use: the assertion macro, checked when DEMO_ASSERTIONS
# is on (the debug and asan presets).
add_library(demo_base INTERFACE)
demo_layer_headers(demo_base base)
if(DEMO_ASSERTIONS)
  target_compile_definitions(demo_base INTERFACE DEMO_ASSERTIONS=1)
endif()
set_target_properties(demo_base PROPERTIES DEMO_SELF_REGISTERING FALSE)

# The archive's CRC-32 comes from libdeflate; in a browser, which has none, from a table.
if(EMSCRIPTEN)
  demo_layer(archive DEPENDS demo_base EXCLUDE crc32.cpp)
else()
  demo_layer(archive DEPENDS demo_base EXCLUDE crc32_table.cpp)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
  target_link_libraries(demo_archive PRIVATE PkgConfig::LIBDEFLATE)
endif()
demo_layer(stage DEPENDS demo_base demo_platform demo_sound demo_system)
demo_layer(script SELF_REGISTERING DEPENDS demo_stage demo_archive)
demo_layer(textures DEPENDS demo_script)
demo_layer(effects SELF_REGISTERING DEPENDS demo_textures)
demo_layer(scene SELF_REGISTERING DEPENDS demo_effects)
demo_layer(app DEPENDS demo_textures)

# Everything of the engine below the program's entry, with every command and effect type.
add_library(demo_engine_whole INTERFACE)
target_link_libraries(demo_engine_whole INTERFACE demo_app
  "$<LINK_LIBRARY:WHOLE_ARCHIVE,demo_scene>")
