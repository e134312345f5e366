// The real window under a virtual X server: size, the GL start-up checks,
// cursors, keys sent with xdotool, and the desktop clipboard. Skipped where
// there is no display or the null backend is built.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Alerts.h"
#include "platform/Clipboard.h"
#include "platform/CursorImages.h"
#include "platform/CursorShape.h"
#include "platform/Platform.h"
#include "platform/PlatformTestHooks.h"
#include "platform/VarnGL.h"
#include "tests/platform/DesktopPeer.h"

namespace {

std::vector<std::string> g_events;
int g_resizeW = -1, g_resizeH = -1;

void OnKey(int code, int action) { g_events.push_back("key " + std::to_string(code) + " " + std::to_string(action)); }
void OnChar(int cp, int action) { g_events.push_back("char " + std::to_string(cp) + " " + std::to_string(action)); }
void OnButton(int b, int action) { g_events.push_back("button " + std::to_string(b) + " " + std::to_string(action)); }
void OnMove(int x, int y) { g_events.push_back("move " + std::to_string(x) + " " + std::to_string(y)); }
void OnWheel(int position) { g_events.push_back("wheel " + std::to_string(position)); }
void OnResize(int w, int h) {
  g_resizeW = w;
  g_resizeH = h;
}

// Polls until `done` holds or two seconds pass.
template <class Pred>
bool PollUntil(Pred done) {
  auto start = std::chrono::steady_clock::now();
  while (!done()) {
    OsPollEvents();
    // Generous: a busy machine may deliver late; a passing test never waits it out.
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) return false;
    OsSleep(0.005);
  }
  return true;
}

class RealWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    opened_ = std::strcmp(OsBackendName(), "glfw") == 0 && OsInit() && OsSetWindow(1024, 768, "Varn", 0, 1);
  }
  static void TearDownTestSuite() {
    if (opened_) OsTerminate();
    opened_ = false;
  }
  void SetUp() override {
    if (!opened_) GTEST_SKIP() << "no window: no display or the null backend";
    g_events.clear();
  }
  static bool opened_;
};
bool RealWindow::opened_ = false;

TEST_F(RealWindow, OpensAtTheRequestedSizeAndReportsItAtOnce) {
  g_resizeW = g_resizeH = -1;
  OsSetResizeHandler(OnResize);
  EXPECT_EQ(g_resizeW, 1024);
  EXPECT_EQ(g_resizeH, 768);
  OsSetResizeHandler(nullptr);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 1024);
  EXPECT_EQ(viewport[3], 768);
  EXPECT_NE(OsGetNativeWindow(), 0u);
  EXPECT_EQ(OsWindowIsOpen(), 1);
}

TEST_F(RealWindow, VarnGLInitLeavesABlackFrameAndTheWindingConventions) {
  // A white frame on screen, a white back buffer and a depth buffer at 0.5:
  // only VarnGL_Init's own clear and swap can make them black and far.
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  OsSwapBuffers();
  glClearDepth(0.5);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glClearDepth(1.0);
  glFinish();
  VarnGL_ResetForTest();
  int before = OsExtensionQueryCount();
  VarnGL_Init();
  GLfloat clearColour[4] = {9, 9, 9, 9};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
  EXPECT_EQ(clearColour[0], 0.f);
  EXPECT_EQ(clearColour[1], 0.f);
  EXPECT_EQ(clearColour[2], 0.f);
  EXPECT_EQ(clearColour[3], 0.f);
  uint8_t px[4] = {9, 9, 9, 9};
  glReadBuffer(GL_FRONT);
  glReadPixels(512, 384, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  EXPECT_EQ(px[0], 0);
  EXPECT_EQ(px[1], 0);
  EXPECT_EQ(px[2], 0);
  glReadBuffer(GL_BACK);
  float depth = 0;
  glReadPixels(100, 100, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  EXPECT_EQ(depth, 1.f);
  // What the X server shows of the window, read back by another program:
  // black all over, at the requested size.
  if (HaveTool("import")) {
    std::string file = ::testing::TempDir() + "varn_black_" + std::to_string(OsGetNativeWindow()) + ".rgb";
    std::string cmd = "timeout 20 import -window " + std::to_string(OsGetNativeWindow()) + " -depth 8 'rgb:" + file + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(file, std::ios::binary);
    std::string shot((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(file.c_str());
    EXPECT_EQ(shot.size(), 1024u * 768u * 3u);
    EXPECT_EQ(shot.find_first_not_of('\0'), std::string::npos);
  }
  GLint front = 0, cull = 0;
  glGetIntegerv(GL_FRONT_FACE, &front);
  glGetIntegerv(GL_CULL_FACE_MODE, &cull);
  EXPECT_EQ(front, GL_CW);
  EXPECT_EQ(cull, GL_BACK);
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  EXPECT_NE(VarnGL_ActiveTexture, nullptr);
  EXPECT_NE(VarnGL_MultiTexCoord2f, nullptr);
  const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  ASSERT_NE(ext, nullptr);
  if (!std::strstr(ext, "GL_WIN_swap_hint")) {
    EXPECT_EQ(VarnGL_AddSwapHintRectWIN, nullptr);
  }
  // Textures of any size are core since 2.0: the extension is asked only of older contexts.
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  ASSERT_NE(version, nullptr);
  const bool core = version[0] >= '2' && version[0] <= '9';
  EXPECT_EQ(HasNonPowerOfTwoTextures(), core || std::strstr(ext, "GL_ARB_texture_non_power_of_two") ? 1 : 0);
  EXPECT_EQ(HasAnisotropicFiltering(), std::strstr(ext, "GL_EXT_texture_filter_anisotropic") ? 1 : 0);
  // Init asked the swap hint, the anisotropy and, for an old context, the
  // size extension; later queries are answered from the cache.
  const int asked = core ? 2 : 3;
  EXPECT_EQ(OsExtensionQueryCount() - before, asked);
  HasNonPowerOfTwoTextures();
  HasAnisotropicFiltering();
  EXPECT_EQ(OsExtensionQueryCount() - before, asked);
}

// Software rasterisers get no anisotropic filtering; every other renderer the maximum.
TEST(TextureAnisotropy, NoneOnASoftwareRasteriserTheMaximumElsewhere) {
  const struct {
    const char* renderer;
    float expected;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", 1},
      {"softpipe", 1},
      {"Mesa X11 swrast", 1},
      {"Software Rasterizer", 16},  // no name the rule knows
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", 16},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 16},
      {"NVIDIA GeForce GTX 1060/PCIe/SSE2", 16},
      {"", 16},
      {nullptr, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.renderer ? c.renderer : "(none)");
    EXPECT_EQ(AnisotropyForRenderer(c.renderer, 16), c.expected);
  }
  EXPECT_EQ(AnisotropyForRenderer("NVIDIA", 8), 8);
}

TEST_F(RealWindow, AdjacentExtensionNamesJoinedByABlankAreRefused) {
  std::string ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  size_t first = ext.find(' ');
  size_t second = ext.find(' ', first + 1);
  ASSERT_NE(second, std::string::npos);
  std::string one = ext.substr(0, first), two = ext.substr(0, second);
  EXPECT_EQ(OsExtensionSupported(one.c_str()), 1);
  EXPECT_EQ(OsExtensionSupported(two.c_str()), 0);
}

TEST_F(RealWindow, EveryCursorCodeCanBeSet) {
  for (int code = -1; code <= 14; ++code) {
    SCOPED_TRACE(code);
    OsSetCursor(code);
    EXPECT_EQ(OsCurrentCursorImage(), CursorImageForShape(code));
  }
  OsSetCursor(99);
  EXPECT_EQ(OsShowCursor(0), -1);
  EXPECT_EQ(OsShowCursor(1), 0);
}

struct ShownCursor {
  int w = 0, h = 0, hotX = -1, hotY = -1;
  std::vector<uint8_t> rgba;
  bool operator==(const ShownCursor& o) const {
    return w == o.w && h == o.h && hotX == o.hotX && hotY == o.hotY && rgba == o.rgba;
  }
};

TEST_F(RealWindow, TheDisplayShowsTheCursorOfEachCode) {
  OsSetMousePos(200, 150);
  OsPollEvents();
  auto show = [](int code) {
    OsSetCursor(code);
    ShownCursor c;
    EXPECT_TRUE(OsReadShownCursor(&c.w, &c.h, &c.hotX, &c.hotY, &c.rgba)) << code;
    return c;
  };
  // Our own images appear as drawn, with their hot spots.
  for (int code : {3, 4, 7, 8, 11, 12, 13}) {
    SCOPED_TRACE(code);
    ShownCursor c = show(code);
    CursorBitmap drawn = DrawCursor(CursorImageForShape(code));
    ASSERT_EQ(c.w, CursorBitmap::kSize);
    ASSERT_EQ(c.h, CursorBitmap::kSize);
    EXPECT_EQ(c.hotX, drawn.hotX);
    EXPECT_EQ(c.hotY, drawn.hotY);
    int differing = 0;
    for (size_t i = 0; i < drawn.rgba.size(); i += 4) {
      if (c.rgba[i + 3] != drawn.rgba[i + 3]) ++differing;
      else if (drawn.rgba[i + 3] == 255 && std::memcmp(&c.rgba[i], &drawn.rgba[i], 3) != 0) ++differing;
    }
    EXPECT_EQ(differing, 0);
  }
  EXPECT_EQ(show(9), show(8));
  EXPECT_EQ(show(10), show(7));
  // The library's own cursors: each its own image; unknown codes the arrow.
  std::vector<ShownCursor> standard;
  for (int code : {0, 1, 2, 5, 6}) standard.push_back(show(code));
  for (size_t i = 0; i < standard.size(); ++i)
    for (size_t j = i + 1; j < standard.size(); ++j) EXPECT_FALSE(standard[i] == standard[j]) << i << " " << j;
  EXPECT_EQ(show(99), standard[0]);
  EXPECT_EQ(show(-1), standard[0]);
  EXPECT_FALSE(show(7) == standard[0]);
  OsSetCursor(0);
}

TEST_F(RealWindow, SwapBuffersRunsNoHandler) {
  OsPollEvents();
  OsSetKeyHandler(OnKey);
  OsSetCharHandler(OnChar);
  if (HaveTool("xdotool")) {
    std::string cmd = "timeout 10 xdotool windowfocus --sync " + std::to_string(OsGetNativeWindow()) + " key b";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  for (int i = 0; i < 5; ++i) {
    OsSwapBuffers();
    OsSleep(0.01);
  }
  EXPECT_TRUE(g_events.empty());
  PollUntil([] { return g_events.size() >= 2; });
  OsSetKeyHandler(nullptr);
  OsSetCharHandler(nullptr);
}

TEST_F(RealWindow, KeysSentWithXdotoolArriveTranslatedWithTheirCharacters) {
  if (!HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  OsSetKeyHandler(OnKey);
  OsSetCharHandler(OnChar);
  OsPollEvents();
  g_events.clear();
  std::string cmd = "timeout 10 xdotool windowfocus --sync " + std::to_string(OsGetNativeWindow()) +
                    " key F12 KP_7 a bracketleft alt+e ctrl+z";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // xdotool lets go of the keys of a chord in the order it pressed them.
  const std::vector<std::string> expected = {
      "key 109 1", "key 109 0",                          // F12
      "key 153 1", "char 55 1", "key 153 0",             // keypad 7 (the virtual server's Num Lock is on)
      "key 65 1", "char 97 1", "key 65 0",               // a
      "key 91 1", "char 91 1", "key 91 0",               // [
      "key 124 1", "key 69 1", "char 101 1",             // Alt+e: the character still arrives
      "key 124 0", "key 69 0",
      "key 118 1", "key 90 1", "key 118 0", "key 90 0",  // Ctrl+z: keys, no character
  };
  PollUntil([&] { return g_events.size() >= expected.size(); });
  OsSleep(0.05);
  OsPollEvents();
  EXPECT_EQ(g_events, expected);
  OsSetKeyHandler(nullptr);
  OsSetCharHandler(nullptr);
}

TEST_F(RealWindow, AKeyHeldDownRepeatsAsPressesWithoutReleases) {
  if (!HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  OsSetKeyHandler(OnKey);
  OsPollEvents();
  g_events.clear();
  // The server repeats a held key after its auto-repeat delay (660 ms by
  // default), 25 times a second: the key is held until four presses came.
  // The test servers start with auto-repeat off (own_display.sh), so this
  // test turns it on for the hold.
  ASSERT_EQ(std::system("'" VARN_AUTO_REPEAT_TOOL "' on"), 0);
  struct RepeatOff {
    ~RepeatOff() { EXPECT_EQ(std::system("'" VARN_AUTO_REPEAT_TOOL "' off"), 0); }
  } repeatOff;
  std::string cmd = "timeout 10 xdotool windowfocus --sync " + std::to_string(OsGetNativeWindow()) + " keydown x";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const bool repeated = PollUntil([] { return g_events.size() >= 4; });
  ASSERT_EQ(std::system("timeout 10 xdotool keyup x"), 0);
  ASSERT_TRUE(repeated) << "the server did not repeat the key";
  PollUntil([] { return !g_events.empty() && g_events.back() == "key 88 0"; });
  OsSetKeyHandler(nullptr);
  ASSERT_GE(g_events.size(), 4u) << "the server did not repeat the key";
  for (size_t i = 0; i + 1 < g_events.size(); ++i) EXPECT_EQ(g_events[i], "key 88 1") << i;
  EXPECT_EQ(g_events.back(), "key 88 0");
}

TEST_F(RealWindow, PointerButtonsAndWheelSentWithXdotoolArriveTranslated) {
  if (!HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  const std::string id = std::to_string(OsGetNativeWindow());
  ASSERT_EQ(std::system(("timeout 10 xdotool mousemove --sync --window " + id + " 100 50").c_str()), 0);
  OsPollEvents();
  g_events.clear();
  // Registering reports the pointer at once, and the wheel's sum so far.
  OsSetMouseMoveHandler(OnMove);
  OsSetMouseWheelHandler(OnWheel);
  OsSetMouseButtonHandler(OnButton);
  ASSERT_EQ(g_events.size(), 2u);
  EXPECT_EQ(g_events[0], "move 100 50");
  ASSERT_EQ(g_events[1].rfind("wheel ", 0), 0u);
  const int wheelAtStart = std::atoi(g_events[1].c_str() + 6);
  g_events.clear();
  // X buttons: 1 left, 2 middle, 3 right, 4 and 5 the wheel, 8 "back".
  ASSERT_EQ(std::system(("timeout 10 xdotool mousemove --sync --window " + id +
                         " 120 60 click 1 click 3 click 2 click 8 click 4 click 4 click 4 click 5")
                            .c_str()),
            0);
  auto wheel = [&](int d) { return "wheel " + std::to_string(wheelAtStart + d); };
  const std::vector<std::string> expected = {
      "move 120 60", "button 0 1", "button 0 0", "button 1 1", "button 1 0", "button 2 1", "button 2 0",
      wheel(1),      wheel(2),     wheel(3),     wheel(2),
  };
  PollUntil([&] { return g_events.size() >= expected.size(); });
  OsSleep(0.05);
  OsPollEvents();
  OsSetMouseMoveHandler(nullptr);
  OsSetMouseWheelHandler(nullptr);
  OsSetMouseButtonHandler(nullptr);
  EXPECT_EQ(g_events, expected);
}

TEST_F(RealWindow, WorkAreaIsKnown) {
  int x = -1, y = -1, w = 0, h = 0;
  ASSERT_EQ(OsGetWorkArea(&x, &y, &w, &h), 1);
  EXPECT_GT(w, 0);
  EXPECT_GT(h, 0);
}

TEST_F(RealWindow, BeepIsCounted) {
  OsResetBeepCount();
  OsBeep();
  OsBeep();
  EXPECT_EQ(OsBeepCount(), 2);
}

// ---- Desktop clipboard (GTK) ------------------------------------------------

TEST_F(RealWindow, TextRoundTripsThroughTheDesktopClipboard) {
  // 0xA5 is the bullet U+2022 and 0x8E the e acute: they cross as UTF-8.
  ASSERT_EQ(OsSetClipboardText("Varn \xA5 clipboard \x8E 123"), 1);
  std::string back;
  ASSERT_EQ(OsGetClipboardText(&back), 1);
  EXPECT_EQ(back, "Varn \xA5 clipboard \x8E 123");
}

TEST_F(RealWindow, PictureRoundTripsThroughTheDesktopClipboard) {
  std::vector<uint8_t> px(5 * 3 * 3);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 7 + 1);
  ASSERT_EQ(OsSetClipboardImage(px.data(), 5, 3), 1);
  uint8_t* rgb = nullptr;
  int w = 0, h = 0;
  ASSERT_EQ(OsGetClipboardImage(&rgb, &w, &h), 1);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 3);
  EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + px.size()), px);
  std::free(rgb);
}

}  // namespace
