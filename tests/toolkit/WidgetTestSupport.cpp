/*
 * Prepares each WidgetTest. SetUp reads the synthetic font and makes it the default. It writes a
 * skin pack to the test temp directory with one image per entry of SkinImageSizes, then loads a
 * SkinPainter from that file with a page loader that returns 1. It swaps in the recording canvas
 * and a texture flush hook, keeping the previous canvas and hook. Both sinks append to one shared
 * log, and only while recording is on. TearDown undoes these steps and frees the skin and the
 * font.
 */
#include "WidgetTestSupport.h"

#include "../toolkitdata/FontBytes.h"
#include "../toolkitdata/PackBytes.h"
#include "toolkit/SkinCanvas.h"
#include "toolkit/SkinPainter.h"
#include "toolkit/TextureQueue.h"
#include "toolkitdata/BitmapFont.h"

namespace tk {

namespace {

std::vector<std::string> g_skinLog;
// Off by default, so drawing done during set-up never reaches the log; tests turn it on through
// recordSkin.
bool g_recording = false;

std::string Str(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Takes the skin painter's untextured primitives instead of OpenGL.
class RecordingCanvas : public SkinCanvas {
 public:
  void setColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) override {
    if (g_recording)
      g_skinLog.push_back("color " + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) +
                          "," + std::to_string(a));
  }
  void fillRect(const Rect& r) override {
    if (g_recording) g_skinLog.push_back("fill " + Str(r));
  }
  void drawOutline(const Rect& r, int t) override {
    if (g_recording) g_skinLog.push_back("outline " + Str(r) + " " + std::to_string(t));
  }
  void lineLoop(const float*, int) override {
    if (g_recording) g_skinLog.push_back("loop");
  }
};

RecordingCanvas g_canvas;
// These keep the canvas and flush hook that were active before SetUp, so TearDown can put them
// back.
SkinCanvas* g_previousCanvas = nullptr;
TextureFlushHook g_previousHook;

}  // namespace

void WidgetTest::SetUp() {
  ToolkitTest::SetUp();
  const std::vector<uint8_t> bytes = SyntheticFont().build();
  font = BitmapFont::readBytes(bytes.data(), bytes.size());
  ASSERT_NE(font, nullptr);
  SetDefaultFont(font);

  PackBytes pack(static_cast<uint32_t>(SkinImageSizes().size()));
  for (const SkinImageSize& s : SkinImageSizes()) pack.image(s.w, s.h, s.id, static_cast<uint8_t>(s.id));
  const std::string path = testing::TempDir() + "widget_test_skin.pack";
  ASSERT_TRUE(pack.writeTo(path));
  bool ok = false;
  skin = new SkinPainter(path.c_str(), [](TexturePage&) { return 1u; }, &ok);
  ASSERT_TRUE(ok);
  g_previousCanvas = SkinPainter::setCanvas(&g_canvas);
  // Logs one "img" line per drawn texture entry, with its id, position and size. Entries with no
  // image are skipped.
  g_previousHook = SetTextureFlushHook([](const TextureDraw* d, int n) {
    if (!g_recording) return;
    for (int i = 0; i < n; ++i) {
      if (!d[i].image) continue;
      g_skinLog.push_back("img " + std::to_string(d[i].image->id) + " " + std::to_string(d[i].x) + "," +
                          std::to_string(d[i].y) + " " + std::to_string(d[i].w) + "x" + std::to_string(d[i].h));
    }
  });
  SetSkinPainter(skin);
  g_skinLog.clear();
  // Clears the log and turns recording off after the painter is installed, so each test starts
  // from an empty log.
  g_recording = false;
}

void WidgetTest::TearDown() {
  ToolkitTest::TearDown();
  SetDefaultFont(nullptr);
  // The painter is detached and the previous canvas and hook are restored before the skin is
  // deleted.
  SetSkinPainter(nullptr);
  SkinPainter::setCanvas(g_previousCanvas);
  SetTextureFlushHook(g_previousHook);
  delete skin;
  skin = nullptr;
  BitmapFont::destroy(font);
  font = nullptr;
  g_recording = false;
  g_skinLog.clear();
}

// std::exchange hands back the log and leaves it empty, so each call returns only the drawing
// since the previous take.
std::vector<std::string> WidgetTest::takeSkin() { return std::exchange(g_skinLog, {}); }
void WidgetTest::recordSkin(bool on) { g_recording = on; }

}  // namespace tk
