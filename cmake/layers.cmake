# Every folder of the engine is a static library of its own, linked in the order of the layers:
# base (assertions, limits, the escaping of file text, the version), platform, archive, stage, script, textures,
# effects, scene, then app (the program's shell).
#
# A library sees the headers of its own folder and of the layers it links, nothing else: its
# include folder (build/layers/<library>/) holds one link, to its source folder, and consumers
# get the include folders of everything they link. An include of a layer above therefore does
# not compile. The libraries of self-registering commands and effects (script, effects, scene)
# are always linked whole, so that the linker keeps their registration objects.

# The debug preset builds every layer as a shared library: a change in one effect then compiles
# one file and links one library, and the programs and tests above it are not linked again. The
# other presets link statically, as the programs are shipped.
option(DEMO_SHARED_LAYERS "Build the engine's layers as shared libraries" OFF)
if(DEMO_SHARED_LAYERS)
  set(DEMO_LAYER_KIND SHARED)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  set(CMAKE_LINK_DEPENDS_NO_SHARED ON)
  # The self-registering layers are needed for their registrations alone.
  add_link_options(LINKER:--no-as-needed)
else()
  set(DEMO_LAYER_KIND STATIC)
endif()

# Links the library, whole when it registers commands or effects from static objects (a shared
# library keeps every object anyway).
function(demo_link_layer target scope library)
  get_target_property(whole ${library} DEMO_SELF_REGISTERING)
  if(whole AND NOT DEMO_SHARED_LAYERS)
    target_link_libraries(${target} ${scope} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
  else()
    target_link_libraries(${target} ${scope} ${library})
  endif()
endfunction()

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
  add_library(demo_${folder} ${DEMO_LAYER_KIND} ${sources})
  demo_layer_headers(demo_${folder} ${folder})
  foreach(dependency IN LISTS layer_DEPENDS)
    demo_link_layer(demo_${folder} PUBLIC ${dependency})
  endforeach()
  set_target_properties(demo_${folder} PROPERTIES DEMO_SELF_REGISTERING ${layer_SELF_REGISTERING})
  set_property(GLOBAL APPEND PROPERTY DEMO_LAYERS demo_${folder})
endfunction()

# What every layer may use, the platform included: the assertion macro, checked when
# DEMO_ASSERTIONS is on (the debug and asan presets), the limits of the formats and engine, the
# one rule for printing text that comes from a file, and the project's version, written from
# project() into a generated header.
file(GLOB base_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/base/*.cpp)
add_library(demo_base STATIC ${base_sources})
demo_layer_headers(demo_base base)
if(DEMO_ASSERTIONS)
  target_compile_definitions(demo_base PUBLIC DEMO_ASSERTIONS=1)
endif()
configure_file(${CMAKE_SOURCE_DIR}/base/project_version.h.in
  ${CMAKE_BINARY_DIR}/generated/project_version.h @ONLY)
target_include_directories(demo_base PUBLIC ${CMAKE_BINARY_DIR}/generated)
set_target_properties(demo_base PROPERTIES DEMO_SELF_REGISTERING FALSE)
set_property(GLOBAL APPEND PROPERTY DEMO_LAYERS demo_base)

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
  target_link_libraries(${library} PUBLIC demo_base)
  set_property(GLOBAL APPEND PROPERTY DEMO_LAYERS ${library})
endforeach()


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
target_link_libraries(demo_engine_whole INTERFACE demo_app)
demo_link_layer(demo_engine_whole INTERFACE demo_scene)

# The drawing of the layers in docs/architecture.md is made from these declarations: each
# library, from the top down, with the libraries it links. The test Layers.DrawingIsTheBuilds
# holds the two together.
function(demo_layer_drawing output)
  get_property(layers GLOBAL PROPERTY DEMO_LAYERS)
  list(REVERSE layers)
  set(lines)
  foreach(layer IN LISTS layers)
    get_target_property(type ${layer} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${layer} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(links ${layer} LINK_LIBRARIES)
    endif()
    set(below)
    foreach(link IN LISTS links)
      if(link MATCHES "(demo_[a-z]+)")
        string(REPLACE "demo_" "" name ${CMAKE_MATCH_1})
        list(APPEND below ${name})
      endif()
    endforeach()
    string(REPLACE "demo_" "" name ${layer})
    string(REPLACE ";" ", " below "${below}")
    string(LENGTH ${name} length)
    math(EXPR padding "10 - ${length}")
    string(REPEAT " " ${padding} pad)
    if(below)
      string(APPEND lines "${name}${pad}-> ${below}\n")
    else()
      string(APPEND lines "${name}\n")
    endif()
  endforeach()
  file(WRITE ${output} "${lines}")
endfunction()
