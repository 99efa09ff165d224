#pragma once

// The GL entry points: OpenGL 3.3 core straight from the system's libGL, or in a browser
// (emscripten) WebGL 2 through its OpenGL ES 3.0 names. gl_dialect.h covers where they differ.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#endif
