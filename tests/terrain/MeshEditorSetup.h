// What a test that draws the mesh editor sets up around it, and puts back.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "MeshGame.h"
#include "codex/LocalFolder.h"
#include "platform/VarnGL.h"

// The GL entry points and winding that the program's start-up sets
// (VarnGL_Init, which needs the program's own window).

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

// A mesh game written into a folder that becomes the working folder (the
// editor keeps its highlight palette in res/ of it) and is indexed; leave()
// goes back to the folder before.
class MeshGameFolder {
 public:
  void enter(const std::string& root, int chunkColumns, int chunkRows, const char* mode) {
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    oldFolder_ = here;
    std::filesystem::create_directories(root + "/res");
    ASSERT_EQ(chdir(root.c_str()), 0);
    ASSERT_TRUE(meshfixture::WriteMeshGame(root, chunkColumns, chunkRows, mode));
    PollLocalFolder(1);
  }
  void leave() {
    if (!oldFolder_.empty()) {
      EXPECT_EQ(chdir(oldFolder_.c_str()), 0);
    }
    oldFolder_.clear();
  }

 private:
  std::string oldFolder_;
};
