// The OpenGL entry points the drawing layer uses, fetched from the current context through
// SDL, so that the same code runs on GLX (a desktop or Xvfb) and on EGL (the offscreen
// driver), and in the browser on WebGL 2, which is OpenGL ES 3.0: the drawing layer uses only
// what both have. Private to src/platform/graphics.
#pragma once

#ifdef __EMSCRIPTEN__
#define GL_GLES_PROTOTYPES 0  // the functions are the pointers below, as on the desktop
#include <GLES3/gl3.h>
#else
#include <GL/glcorearb.h>
#endif

#define STARWRACK_GL_FUNCTIONS(X)                                      \
  X(PFNGLGETSTRINGPROC, glGetString)                                   \
  X(PFNGLGETINTEGERVPROC, glGetIntegerv)                               \
  X(PFNGLGETERRORPROC, glGetError)                                     \
  X(PFNGLVIEWPORTPROC, glViewport)                                     \
  X(PFNGLCLEARCOLORPROC, glClearColor)                                 \
  X(PFNGLCLEARPROC, glClear)                                           \
  X(PFNGLENABLEPROC, glEnable)                                         \
  X(PFNGLDISABLEPROC, glDisable)                                       \
  X(PFNGLBLENDFUNCPROC, glBlendFunc)                                   \
  X(PFNGLPIXELSTOREIPROC, glPixelStorei)                               \
  X(PFNGLFINISHPROC, glFinish)                                         \
  X(PFNGLGENTEXTURESPROC, glGenTextures)                               \
  X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                         \
  X(PFNGLBINDTEXTUREPROC, glBindTexture)                               \
  X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                           \
  X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                           \
  X(PFNGLTEXIMAGE3DPROC, glTexImage3D)                                 \
  X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                                 \
  X(PFNGLGENERATEMIPMAPPROC, glGenerateMipmap)                         \
  X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                       \
  X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                 \
  X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                       \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)             \
  X(PFNGLFRAMEBUFFERTEXTURELAYERPROC, glFramebufferTextureLayer)       \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)         \
  X(PFNGLREADPIXELSPROC, glReadPixels)                                 \
  X(PFNGLCOPYTEXSUBIMAGE2DPROC, glCopyTexSubImage2D)                   \
  X(PFNGLGENBUFFERSPROC, glGenBuffers)                                 \
  X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                           \
  X(PFNGLBINDBUFFERPROC, glBindBuffer)                                 \
  X(PFNGLBUFFERDATAPROC, glBufferData)                                 \
  X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                           \
  X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                       \
  X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)                 \
  X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                       \
  X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)               \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)       \
  X(PFNGLCREATESHADERPROC, glCreateShader)                             \
  X(PFNGLSHADERSOURCEPROC, glShaderSource)                             \
  X(PFNGLCOMPILESHADERPROC, glCompileShader)                           \
  X(PFNGLGETSHADERIVPROC, glGetShaderiv)                               \
  X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                     \
  X(PFNGLDELETESHADERPROC, glDeleteShader)                             \
  X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                           \
  X(PFNGLATTACHSHADERPROC, glAttachShader)                             \
  X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)                 \
  X(PFNGLLINKPROGRAMPROC, glLinkProgram)                               \
  X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                             \
  X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                   \
  X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                           \
  X(PFNGLUSEPROGRAMPROC, glUseProgram)                                 \
  X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                 \
  X(PFNGLUNIFORM1FPROC, glUniform1f)                                   \
  X(PFNGLUNIFORM1IPROC, glUniform1i)                                   \
  X(PFNGLUNIFORM2FPROC, glUniform2f)                                   \
  X(PFNGLUNIFORM2IPROC, glUniform2i)                                   \
  X(PFNGLDRAWARRAYSPROC, glDrawArrays)                                 \
  X(PFNGLDRAWELEMENTSPROC, glDrawElements)

// The pointers live in their own namespace: libGL exports functions of the same names.
namespace gl {
#define STARWRACK_GL_DECLARE(type, name) extern type name;
STARWRACK_GL_FUNCTIONS(STARWRACK_GL_DECLARE)
#undef STARWRACK_GL_DECLARE

/// Fetches every entry point from the current context. False (naming the first one missing
/// in missing) when one is not there.
bool LoadFunctions(const char*& missing);

/// The first line of every shader: the language of desktop GL 3.3, or of OpenGL ES 3.0 with the
/// precision it leaves to the shader.
#ifdef __EMSCRIPTEN__
inline constexpr const char* kShaderVersion =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2D;\n"
    "precision highp sampler2DArray;\n";
#else
inline constexpr const char* kShaderVersion = "#version 330 core\n";
#endif
}  // namespace gl
