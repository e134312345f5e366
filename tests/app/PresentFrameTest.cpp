// Presenting a frame with a rotating swap chain copies the screen back into
// the back buffer; the copy must give the exact pixels whatever drawing
// state the program left on (blending, depth test, texturing).
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "GLTestContext.h"
#include "toolkit/Render.h"
#include "toolkit/ShellLoop.h"
#include "toolkit/ToolkitPlatform.h"
#include "toolkit/WindowSystem.h"

namespace {

TEST(PresentFrame, CopiesTheScreenIntoTheBackBufferExactlyWithBlendingAndDepthTestOn) {
  ASSERT_TRUE(gltest::Open()) << "needs a display";
  ToolkitPlatform hooks = {};
  hooks.swapBuffers = [] {};  // the front buffer below stands for the screen
  SetToolkitPlatform(hooks);
  SetHeadlessRendering(false);
  InitWindowSystem();
  ResizeScreen(gltest::kWidth, gltest::kHeight);
  SetSwapChainLength(2);

  gltest::BeginFrame();
  // The screen: opaque red with alpha 0 stored (as the program's clear leaves it).
  glDrawBuffer(GL_FRONT);
  glClearColor(1, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  // The back buffer: stale blue, and a depth buffer that rejects everything.
  glDrawBuffer(GL_BACK);
  glClearColor(0, 0, 1, 1);
  glClearDepth(0.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glClearDepth(1.0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 10, 10);

  PresentFrame();
  glFinish();

  glReadBuffer(GL_BACK);
  EXPECT_EQ(gltest::PixelAt(5, 5), Rgba(255, 0, 0));
  EXPECT_EQ(gltest::PixelAt(gltest::kWidth / 2, gltest::kHeight / 2), Rgba(255, 0, 0));
  EXPECT_EQ(gltest::PixelAt(gltest::kWidth - 1, gltest::kHeight - 1), Rgba(255, 0, 0));
  // The program's drawing state is left as it was.
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

  glDisable(GL_DEPTH_TEST);
  SetSwapChainLength(1);
  ShutdownWindowSystem();
  SetHeadlessRendering(true);
  ResetToolkitPlatform();
}

}  // namespace
