#include "toolkit/ShellLoop.h"

#include <GL/gl.h>

#include <cstdint>
#include <cstring>
#include <ctime>

#include "platform/Platform.h"
#include "toolkit/EventQueue.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/Render.h"
#include "toolkit/ToolkitPlatform.h"
#include "toolkit/WindowSystem.h"

namespace {

int g_swapChainLength = 1;
int (*g_quitQuestion)() = nullptr;
void (*g_idleHook)() = nullptr;
// Pacing: the millisecond time the current window started, passes in it.
uint32_t g_paceStart = 0;
uint32_t g_paceCount = 0;

}  // namespace

int RunIdleStep() {
  const ToolkitPlatform& p = GetToolkitPlatform();
  for (;;) {
    const uint32_t now = static_cast<uint32_t>(static_cast<int64_t>(ToolkitTime() * 1000.0));
    const uint32_t elapsed = now - g_paceStart;
    if (elapsed >= 2) {  // also when the clock went backwards (wraps high)
      g_paceStart = now;
      g_paceCount = 1;
      break;
    }
    if (g_paceCount <= elapsed * 60u / 1000u) {
      ++g_paceCount;
      break;
    }
    p.sleep(0.001);
  }
  p.pollEvents();
  if (g_idleHook) RunGuardingMemory(g_idleHook);
  if (StepWindowSystem()) PresentFrame();
  return 1;
}

void PresentFrame() {
  GetToolkitPlatform().swapBuffers();
  if (g_swapChainLength < 2 || IsHeadlessRendering()) return;
  const Point size = GetScreenSize();
  // The copy must reproduce the pixels exactly: fragments of glCopyPixels
  // go through blending, the depth and alpha tests and texturing like any
  // other, and the program draws with blending and the depth test on.
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_PIXEL_MODE_BIT);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_TEXTURE_2D);
  glPixelZoom(1.0f, 1.0f);
  glDisable(GL_SCISSOR_TEST);
  glReadBuffer(GL_FRONT);
  glDrawBuffer(GL_BACK);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, size.x, 0, size.y, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glViewport(0, 0, size.x, size.y);
  glRasterPos2i(0, 0);
  glCopyPixels(0, 0, size.x, size.y, GL_COLOR);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopAttrib();
  glReadBuffer(GL_BACK);
  glEnable(GL_SCISSOR_TEST);
}

void RefreshScreen() {
  RequestFullRedraw();
  if (IsWindowSystemSuspended()) {
    RenderFrame();
    // One that ran out of memory is not shown; the step after the dialog
    // tells it.
    if (!TheWindowSystem().outOfMemoryToTell) PresentFrame();
  }
}

void SetQuitQuestion(int (*ask)()) { g_quitQuestion = ask; }
void SetIdleHook(void (*hook)()) { g_idleHook = hook; }

int AskQuit() {
  // 0 is "Quit"; anything else (including a box closed without an answer)
  // keeps the program running.
  const int answer = g_quitQuestion ? g_quitQuestion() : ConfirmQuit();
  if (answer != 0) return 0;
  return CloseAllWindows() ? 1 : 0;
}

int DetermineSwapChainLength() {
  if (IsHeadlessRendering()) return g_swapChainLength = 1;
  uint32_t colour = static_cast<uint32_t>(std::time(nullptr)) | 0xFF000000u;
  glDrawBuffer(GL_BACK);
  glReadBuffer(GL_BACK);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, 1, 1);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 1, 1, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  uint8_t reference[4] = {};
  int length = 3;
  for (int n = 1; n <= 3; ++n) {
    glColor4ub(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, 255);
    glRecti(0, 0, 1, 1);
    if (n == 1) glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, reference);
    GetToolkitPlatform().swapBuffers();
    uint8_t now[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, now);
    if (std::memcmp(now, reference, 4) == 0) {
      length = n;
      break;
    }
  }
  glEnable(GL_SCISSOR_TEST);
  return g_swapChainLength = length;
}

void SetSwapChainLength(int length) { g_swapChainLength = length < 1 ? 1 : (length > 3 ? 3 : length); }

void ConnectPlatformInput() {
  OsSetRefreshHandler(RefreshScreen);
  OsSetCloseHandler(PostQuitEvent);
  OsSetCharHandler(PostCharEvent);
  OsSetKeyHandler(PostKeyEvent);
  OsSetMouseMoveHandler(PostMouseMoveEvent);
  OsSetMouseWheelHandler(PostWheelEvent);
  OsSetMouseButtonHandler(PostMouseButtonEvent);
  OsSetResizeHandler(ResizeScreen);
}
