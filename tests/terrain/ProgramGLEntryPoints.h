// The GL entry points and winding that the program's start-up sets
// (VarnGL_Init, which needs the program's own window), set for a test that
// draws an editor and put back after it.
#pragma once

#include <GL/gl.h>

#include "platform/VarnGL.h"

class ProgramGLEntryPoints {
 public:
  void set() {
    saved_[0] = VarnGL_ActiveTexture, saved_[1] = VarnGL_ClientActiveTexture;
    savedMultiTexCoord_ = VarnGL_MultiTexCoord2f;
    VarnGL_ActiveTexture = glActiveTexture;
    VarnGL_ClientActiveTexture = glClientActiveTexture;
    VarnGL_MultiTexCoord2f = glMultiTexCoord2f;
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
  }
  void restore() {
    VarnGL_ActiveTexture = saved_[0], VarnGL_ClientActiveTexture = saved_[1];
    VarnGL_MultiTexCoord2f = savedMultiTexCoord_;
    glFrontFace(GL_CCW);
  }

 private:
  VarnActiveTextureProc saved_[2] = {};
  VarnMultiTexCoord2fProc savedMultiTexCoord_ = nullptr;
};
