# cmake -DROOT=<source tree> -P platform_headers_check.cmake
# Fails unless the headers of SDL, OpenGL, GTK, FreeType, fontconfig, iconv, the image and sound
# libraries and emscripten are included only below ROOT/platform/: the platform is the one seam
# between the engine and the system's libraries. Each include elsewhere is named with its file
# and the header, also where it comes through a header of platform/ that includes it (as
# platform/gl/sdl_window.h includes SDL's). The files are those git tracks, or every source below ROOT outside build folders
# when ROOT is no checkout.
cmake_minimum_required(VERSION 3.25)
set(library_headers
  "SDL[^>\"]*" "GL/[^>\"]*" "GLES[^>\"]*" "EGL/[^>\"]*" "KHR/[^>\"]*" "epoxy/[^>\"]*"
  "gtk/[^>\"]*" "gdk/[^>\"]*" "gdk-pixbuf/[^>\"]*" "glib[^>\"]*" "gio/[^>\"]*"
  "ft2build\\.h" "freetype/[^>\"]*" "fontconfig/[^>\"]*" "iconv\\.h"
  "png\\.h" "pngconf\\.h" "jpeglib\\.h" "jerror\\.h" "turbojpeg\\.h" "tiffio?\\.h" "webp/[^>\"]*"
  "gif_lib\\.h" "sndfile\\.h" "vorbis/[^>\"]*" "ogg/[^>\"]*" "AL/[^>\"]*" "FLAC/[^>\"]*"
  "mpg123\\.h" "opus/[^>\"]*" "pulse/[^>\"]*" "alsa/[^>\"]*" "samplerate\\.h"
  "emscripten[^>\"]*")
list(JOIN library_headers "|" alternatives)
set(include_pattern "^[ \t]*#[ \t]*include[ \t]*([<\"](${alternatives})[>\"])")
set(platform_include_pattern "^[ \t]*#[ \t]*include[ \t]*\"(platform/[^\"]+)\"")

# The library header that a header below ROOT includes, itself or through the headers of
# platform/ it includes; empty when there is none. Each header is read once.
function(library_header_reached header result)
  get_property(known GLOBAL PROPERTY "reached:${header}" SET)
  if(known)
    get_property(reached GLOBAL PROPERTY "reached:${header}")
    set(${result} "${reached}" PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY "reached:${header}" "")
  set(reached "")
  if(EXISTS ${ROOT}/${header})
    file(STRINGS ${ROOT}/${header} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      if(line MATCHES "${include_pattern}")
        set(reached "${CMAKE_MATCH_1}")
        break()
      elseif(line MATCHES "${platform_include_pattern}")
        library_header_reached(${CMAKE_MATCH_1} through)
        if(through)
          set(reached "${through}")
          break()
        endif()
      endif()
    endforeach()
  endif()
  set_property(GLOBAL PROPERTY "reached:${header}" "${reached}")
  set(${result} "${reached}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND git -C ${ROOT} ls-files -- *.cpp *.h *.hpp *.cc *.c
  OUTPUT_VARIABLE tracked RESULT_VARIABLE git_status ERROR_QUIET)
string(STRIP "${tracked}" tracked)
if(git_status EQUAL 0 AND tracked)
  string(REPLACE "\n" ";" files "${tracked}")
else()
  file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/*.cpp ${ROOT}/*.h ${ROOT}/*.hpp ${ROOT}/*.cc
    ${ROOT}/*.c)
  list(FILTER files EXCLUDE REGEX "^build")
endif()
list(FILTER files EXCLUDE REGEX "^platform/")

set(found)
foreach(file IN LISTS files)
  if(NOT EXISTS ${ROOT}/${file})
    continue()
  endif()
  file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "${include_pattern}")
      list(APPEND found "${file} includes ${CMAKE_MATCH_1}")
    elseif(line MATCHES "${platform_include_pattern}")
      set(header ${CMAKE_MATCH_1})
      library_header_reached(${header} reached)
      if(reached)
        list(APPEND found "${file} includes ${reached} through ${header}")
      endif()
    endif()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " listed)
  message(FATAL_ERROR "Only platform/ includes the system's graphics, toolkit, font, text, image, "
    "sound and browser headers; give the platform an interface instead:\n  ${listed}")
endif()
