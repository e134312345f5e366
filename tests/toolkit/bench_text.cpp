// Benchmarks of laying out and drawing a screen of interface text with the
// generated font. Run under Xvfb: xvfb-run -a ./bench_text
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <string>

#include "GLTestContext.h"
#include "toolkit/FontDrawing.h"
#include "toolkitdata/BitmapFont.h"

namespace {

// About one 800 x 600 screen of wrapped text: 40 lines of 120 characters.
std::string ScreenOfText() {
  std::string text;
  const std::string words = "The |bquick|p brown fox jumps over the lazy dog; AV To Wa 45\xA1 caf\x8E. ";
  while (text.size() < 40 * 120) text += words;
  return text;
}

BitmapFont* Font() {
  static BitmapFont* font = [] {
    gltest::Open();
    return LoadBitmapFont((std::string(VARN_RES_DIR) + "/tessel.varnfont").c_str());
  }();
  return font;
}

void BM_LayoutScreen(benchmark::State& state) {
  BitmapFont* font = Font();
  const std::string text = ScreenOfText();
  const Rect r{0, 0, 800, 600};
  for (auto _ : state)
    benchmark::DoNotOptimize(
        DrawBitmapText(font, text.c_str(), 0, kTextWrap | kTextMeasureOnly, &r));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LayoutScreen);

void BM_DrawScreen(benchmark::State& state) {
  BitmapFont* font = Font();
  if (!font) {
    state.SkipWithError("no GL context or font");
    return;
  }
  const std::string text = ScreenOfText();
  const Rect r{0, 0, 800, 600};
  gltest::BeginFrame();
  for (auto _ : state) {
    DrawBitmapText(font, text.c_str(), 0, kTextWrap | kTextShadow, &r);
    glFinish();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_DrawScreen);

}  // namespace

BENCHMARK_MAIN();
