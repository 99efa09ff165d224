# Writes a header holding the bytes of a resource file as an array, so that the programs need
# no files beside them. The header is rewritten only when the resource changes.
function(demo_embed_resource file symbol header)
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  file(CONFIGURE OUTPUT ${header} CONTENT
"#pragma once

// Generated from ${file}.
inline constexpr unsigned char ${symbol}[] = {${bytes}};
" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
endfunction()
