# cmake -DDRAWING=<made from the build> -DDOC=docs/architecture.md -P layer_drawing_check.cmake
# Fails unless the fenced block after the line "<!-- layers -->" in DOC is the drawing.
file(READ ${DRAWING} drawing)
file(READ ${DOC} doc)
string(FIND "${doc}" "<!-- layers -->\n```\n" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${DOC}: no \"<!-- layers -->\" line followed by a fenced block")
endif()
math(EXPR start "${start} + 20")
string(SUBSTRING "${doc}" ${start} -1 rest)
string(FIND "${rest}" "```" end)
string(SUBSTRING "${rest}" 0 ${end} drawn)
if(NOT drawn STREQUAL drawing)
  message(FATAL_ERROR "${DOC}: the drawing of the layers is not what cmake/layers.cmake "
    "declares. The declarations give:\n${drawing}\nThe document shows:\n${drawn}")
endif()
