// toolkit-demo: opens the real window with the generated font and skin and
// shows framed windows with text and shadows, a collapsed window, a floating
// window, a modal box, the Ctrl+F1 overlay, the Ctrl+F2 dirty-rectangle
// display and the F10 overview.
//
//   toolkit-demo [--res DIR]                 interactive
//   toolkit-demo [--res DIR] --shots DIR     saves one PNG per state, then exits
//   toolkit-demo [--res DIR] --check         also probes the pixels; exit 1 on a failure
//   toolkit-demo [--res DIR] --bench         times full and partial redraws of
//                                            20 text windows on 1280 x 1024
#include <GL/gl.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/KeyCode.h"
#include "platform/Platform.h"
#include "toolkit/Button.h"
#include "toolkit/EventQueue.h"
#include "toolkit/FontDrawing.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/Overview.h"
#include "toolkit/Render.h"
#include "toolkit/ShellLoop.h"
#include "toolkit/SkinPainter.h"
#include "toolkit/Window.h"
#include "toolkit/WindowSystem.h"
#include "toolkitdata/BitmapFont.h"
#include "tools/FrameTiming.h"

namespace {

const char kLorem[] =
    "The |bwindow toolkit|p draws the whole interface inside one OpenGL window. Windows are "
    "composited back to front with one scissor each; only the dirty rectangles are redrawn, "
    "and windows covered by opaque windows are skipped.\n\n|iDrag the title bar|p to move a "
    "window, its borders to resize it; F10 shows the overview.";

const char kModalText[] =
    "A message box runs modally with flags 5: the desktop and every window drawn before the box "
    "are dimmed; a floating window opened above it is not.";

// Shows the modal message box; returns when it is answered.
void ShowModalBox() { ShowMessageBox("Modal box", kModalText, "OK", static_cast<const char*>(nullptr)); }

// A window whose client area is a flat colour with wrapped text.
class TextWindow : public Window {
 public:
  TextWindow(uint32_t flags, const char* title, uint32_t fill, const char* body)
      : Window(flags, nullptr), fill_(fill), body_(body) {
    setText(title);
  }
  const char* className() const override { return "TextWindow"; }
  // A button at the bottom left of the client that opens the modal box.
  void addModalButton() {
    Button* b = new Button(this, 1);
    modalButton = b;
    b->setText("Modal box...");
    b->setBounds(8, clientHeight() - Button::standardHeight(24) - 8, 120, Button::standardHeight(24));
    b->clicked.connect(this, &TextWindow::onModalButton);
  }
  void onModalButton() { ShowModalBox(); }
  Button* modalButton = nullptr;
  void draw() override {
    beginDraw(1, false);
    SetDrawColor(fill_);
    FillRect(localClientRect());
    SetDrawColor(0xFF000000u);
    Rect r = localClientRect();
    r.left += 6;
    r.top += 4;
    r.right -= 6;
    drawText(&r, 0, body_, 0x8);
    EndDraw();
  }

 private:
  uint32_t fill_;
  const char* body_;
};

// ---- screenshots --------------------------------------------------------------------

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // top-down
  const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

Image ReadBackBuffer() {
  Image img;
  const Point size = GetScreenSize();
  img.width = size.x;
  img.height = size.y;
  std::vector<uint8_t> rows(static_cast<size_t>(size.x) * size.y * 3);
  glFinish();
  glDisable(GL_SCISSOR_TEST);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.x, size.y, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
  glEnable(GL_SCISSOR_TEST);
  img.rgb.resize(rows.size());
  const size_t stride = static_cast<size_t>(size.x) * 3;
  for (int y = 0; y < size.y; ++y) {
    std::memcpy(&img.rgb[y * stride], &rows[(size.y - 1 - y) * stride], stride);
  }
  return img;
}

bool WritePng(const std::string& path, const Image& img) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, img.width, img.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < img.height; ++y) png_write_row(png, const_cast<uint8_t*>(img.at(0, y)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return true;
}

// ---- the scripted run -------------------------------------------------------------------

// Stages run one per pump call; a stage returning false runs again next time.
std::deque<std::function<bool()>> g_stages;
std::map<std::string, Image> g_shots;
// Display frame and client of each window while the overview was captured.
std::map<const Window*, std::pair<Rect, Rect>> g_overviewRects;
// Client rectangles of the modal box and of the window above it.
Rect g_boxClient = {}, g_popupClient = {};
bool g_scripted = false;

// A scripted run that has not finished after this many steps is stuck.
constexpr int kMaxScriptedSteps = 3000;
int g_scriptedSteps = 0;
bool g_stuck = false;

int DemoPump() {
  if (!g_scripted) return RunIdleStep();
  if (++g_scriptedSteps > kMaxScriptedSteps) {
    g_stuck = true;
    g_stages.clear();
  }
  if (g_stages.empty()) {
    TheWindowSystem().running = false;
    return 0;
  }
  std::function<bool()> stage = g_stages.front();
  g_stages.pop_front();
  if (!stage()) g_stages.push_front(stage);
  return RunIdleStep();
}

// A full frame drawn now and kept under that name.
void Capture(const std::string& name) {
  RequestFullRedraw();
  if (RenderFrame()) g_shots[name] = ReadBackBuffer();
  PresentFrame();
}

struct Demo {
  TextWindow* red = nullptr;
  TextWindow* green = nullptr;
  TextWindow* blue = nullptr;
  TextWindow* palette = nullptr;  // floating, in layer1, behind the modal box
  TextWindow* popup = nullptr;    // floating, opened above the modal box
};

void BuildWindows(Demo& d) {
  const uint32_t framed = kWinVisible | kWinTitleBar | kWinShadow | kWinThickBorder | kWinResizable |
                          kWinBackground | kWinCloseBox | kWinZoomBox | kWinCollapseBox;
  d.red = new TextWindow(framed, "Red window", 0xFF4040E0u, kLorem);
  d.red->setBounds(40, 40, 420, 300);
  d.green = new TextWindow(framed, "Green window", 0xFF40E040u, kLorem);
  d.green->setBounds(300, 200, 420, 300);
  d.blue = new TextWindow(framed, "Blue window", 0xFFE04040u, kLorem);
  d.blue->setBounds(560, 60, 380, 260);
  d.palette = new TextWindow(kWinFloating | kWinVisible | kWinTitleBar | kWinThickBorder | kWinBackground,
                             "Floating", 0xFF40E0E0u, "layer1, behind the modal box");
  d.palette->setBounds(760, 520, 220, 120);
  d.green->addModalButton();
  d.red->bringToFront();
  // The scripted run collapses it after a first screenshot.
  if (!g_scripted) {
    d.blue->collapse(StateChange::Set);
    d.blue->setText("Blue window (collapsed)");
  }
}

// Average of the pixels in a rectangle.
void Mean(const Image& img, Rect r, double out[3]) {
  out[0] = out[1] = out[2] = 0;
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      const uint8_t* p = img.at(x, y);
      for (int c = 0; c < 3; ++c) out[c] += p[c];
      ++n;
    }
  }
  for (int c = 0; c < 3; ++c) out[c] /= n ? n : 1;
}

int g_failures = 0;
void Probe(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok  " : "FAIL", what);
  if (!ok) ++g_failures;
}

// Bounding box of the pixels close to a colour.
Rect FindColour(const Image& img, uint8_t r, uint8_t g, uint8_t b) {
  Rect box = {img.width, img.height, -1, -1};
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      const uint8_t* p = img.at(x, y);
      if (std::abs(p[0] - r) < 12 && std::abs(p[1] - g) < 12 && std::abs(p[2] - b) < 12) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
    }
  }
  return box;
}

void RunProbes(const Demo& d) {
  Probe(!g_stuck, "the scripted run finished its stages");
  for (const char* name : {"windows", "expanded", "modal", "overlay", "before-dirty", "dirty", "overview"}) {
    const auto it = g_shots.find(name);
    if (it == g_shots.end() || it->second.width != GetScreenSize().x || it->second.height != GetScreenSize().y) {
      std::printf("FAIL: no screenshot of the state \"%s\"\n", name);
      ++g_failures;
      return;
    }
  }
  const Image& normal = g_shots["windows"];
  const Image& expanded = g_shots["expanded"];
  const Image& modal = g_shots["modal"];
  const Image& overview = g_shots["overview"];
  // A desktop area that no window covers, and a patch of the floating
  // window's client below its one line of text.
  const Rect desk = {20, 700, 120, 740};
  Rect floatClient = d.palette->clientRect();
  floatClient = Rect{floatClient.left + 150, floatClient.top + 50, floatClient.left + 200, floatClient.top + 70};
  const Rect popupClient = {g_popupClient.left + 120, g_popupClient.top + 40, g_popupClient.left + 200,
                            g_popupClient.top + 70};
  double a[3], b[3];
  Mean(normal, desk, a);
  Mean(modal, desk, b);
  Probe(b[0] < a[0] * 0.6 + 2 && b[1] < a[1] * 0.6 + 2 && b[2] < a[2] * 0.6 + 2 && a[0] + a[1] + a[2] > 30,
        "a modal box with flags 5 dims the desktop (layer0)");
  Mean(normal, floatClient, a);
  Mean(modal, floatClient, b);
  Probe(b[0] < a[0] * 0.6 + 2 && b[1] < a[1] * 0.6 + 2 && b[2] < a[2] * 0.6 + 2,
        "the floating window behind the modal box (drawn before it) is dimmed too");
  Mean(modal, popupClient, b);
  Probe(std::abs(b[0] - 0x40) < 3 && std::abs(b[1] - 0xA0) < 3 && std::abs(b[2] - 0xE0) < 3,
        "a floating window (layer1) above the modal box is not dimmed");
  const Rect boxClient = {g_boxClient.left + 8, g_boxClient.top + 4, g_boxClient.left + 40, g_boxClient.top + 12};
  Mean(modal, boxClient, a);
  Mean(normal, Rect{300, 720, 400, 740}, b);  // the desktop: the box's background is the same skin image
  Probe(a[0] + a[1] + a[2] > (b[0] + b[1] + b[2]) * 0.8 && a[0] + a[1] + a[2] > 30,
        "the modal box itself is not dimmed");
  // Blue window, frame (560,60)-(940,320) when expanded: a patch near the
  // bottom of its client, below its text.
  const Rect patch = {600, 280, 680, 310};
  Mean(expanded, patch, a);
  Mean(normal, patch, b);
  Probe(a[2] > 200 && a[0] < 90, "the expanded window shows its client");
  Probe(!(b[2] > 200 && b[0] < 90), "the collapsed window shows only its frame");
  // Overview: each window's client colour fills its laid-out display client
  // rectangle, which is at most the real size and inside the desktop.
  struct C {
    const char* name;
    uint8_t r, g, b;
    const Window* w;
  };
  const C colours[] = {{"red", 0xE0, 0x40, 0x40, d.red}, {"green", 0x40, 0xE0, 0x40, d.green},
                       {"blue", 0x40, 0x40, 0xE0, d.blue}};
  // Ctrl+F2: the one dirty rectangle is tinted blue, the rest is as before.
  const Image& before = g_shots["before-dirty"];
  const Image& dirty = g_shots["dirty"];
  const Rect gc = d.green->clientRect();
  const Rect inDirty = {gc.left + 40, gc.top + 140, gc.left + 200, gc.top + 190};
  Mean(before, inDirty, a);
  Mean(dirty, inDirty, b);
  Probe(b[2] > a[2] + 40 && b[1] < a[1], "Ctrl+F2 shows the dirty rectangle tinted blue");
  Mean(before, desk, a);
  Mean(dirty, desk, b);
  Probe(std::abs(a[0] - b[0]) < 2 && std::abs(a[2] - b[2]) < 2, "the partial redraw leaves the rest alone");
  // Ctrl+F1: light text in the bottom 48 pixels.
  const Image& overlay = g_shots["overlay"];
  int light = 0, lightBefore = 0;
  for (int y = overlay.height - 48; y < overlay.height; ++y) {
    for (int x = 4; x < 400; ++x) {
      if (overlay.at(x, y)[0] > 200 && overlay.at(x, y)[1] > 200) ++light;
      if (normal.at(x, y)[0] > 200 && normal.at(x, y)[1] > 200) ++lightBefore;
    }
  }
  Probe(light > 200 && lightBefore == 0, "Ctrl+F1 shows the overlay text");
  bool anyScaled = false;
  for (const C& c : colours) {
    const Rect box = FindColour(overview, c.r, c.g, c.b);
    const auto it = g_overviewRects.find(c.w);
    bool ok = box.right > box.left && it != g_overviewRects.end();
    if (ok) {
      const Rect& df = it->second.first;
      const Rect& dc = it->second.second;
      ok = box.left >= df.left - 1 && box.top >= df.top - 1 && box.right <= df.right + 1 &&
           box.bottom <= df.bottom + 1 && (box.right - box.left) * 10 >= (dc.right - dc.left) * 8 &&
           df.right - df.left <= c.w->frameWidth();
      if (df.right - df.left < c.w->frameWidth()) anyScaled = true;
    }
    char what[96];
    std::snprintf(what, sizeof what, "the overview shows the %s window in its cell", c.name);
    Probe(ok, what);
  }
  Probe(anyScaled, "the overview scales windows down");
}

constexpr int kKeyF2 = kKeyF1 + 1;
constexpr int kKeyF10 = kKeyF1 + 9;

void ScheduleShots(Demo& d) {
  WindowSystem& s = TheWindowSystem();
  auto after = [](int steps) {
    auto left = std::make_shared<int>(steps);
    return [left] { return --*left <= 0; };
  };
  auto keys = [](std::initializer_list<int> list) {
    std::vector<int> copy(list);
    return [copy] {
      for (int k : copy) PostKeyEvent(k, 1);
      for (auto it = copy.rbegin(); it != copy.rend(); ++it) PostKeyEvent(*it, 0);
      return true;
    };
  };
  g_stages.push_back(after(3));
  g_stages.push_back([] {
    Capture("expanded");
    return true;
  });
  g_stages.push_back([&d] {
    d.blue->collapse(StateChange::Set);
    d.blue->setText("Blue window (collapsed)");
    return true;
  });
  g_stages.push_back(after(2));
  g_stages.push_back([] {
    Capture("windows");
    return true;
  });
  // The message box runs its own modal loop; the stages pushed in front run
  // inside it, and the last one answers it.
  g_stages.push_back([after, &d] {
    g_stages.push_front([&d] {
      d.popup->close();
      d.popup = nullptr;
      Window* box = TopModalEntry().window;
      if (box && !std::strcmp(box->className(), "MessageBoxWindow")) static_cast<MessageBoxWindow*>(box)->onButton(0);
      return true;
    });
    g_stages.push_front([] {
      Window* box = TopModalEntry().window;
      if (!box) {
        std::printf("FAIL: the button did not open the modal box\n");
        ++g_failures;
        return true;
      }
      Capture("modal");
      g_boxClient = box->clientRect();
      return true;
    });
    g_stages.push_front(after(2));
    // Inside the box's loop: a floating window opens above the box, as a
    // drop-down list or a text popup of the box would.
    g_stages.push_front([&d] {
      d.popup = new TextWindow(kWinFloating | kWinVisible | kWinTitleBar | kWinThickBorder | kWinBackground,
                               "Above the box", 0xFFE0A040u, "layer1, opened above the box");
      d.popup->setBounds(500, 600, 220, 110);
      g_popupClient = d.popup->clientRect();
      return true;
    });
    // A click on the green window's button opens the box, as a person would.
    const Rect b = d.green->modalButton->frameRect();
    PostMouseMoveEvent((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    PostMouseButtonEvent(0, 1);
    PostMouseButtonEvent(0, 0);
    return true;
  });
  // The debug switches and the overview are reached through their keys.
  g_stages.push_back(keys({kKeyLeftCtrl, kKeyF1}));
  g_stages.push_back([&s] {
    if (!s.overlay) return false;
    Capture("overlay");
    return true;
  });
  g_stages.push_back(keys({kKeyLeftCtrl, kKeyF1}));
  g_stages.push_back(keys({kKeyLeftCtrl, kKeyF2}));
  // One partial redraw with the dirty rectangle shown over a full frame.
  g_stages.push_back([&d, &s] {
    if (!s.dirtyDisplay) return false;
    Capture("before-dirty");
    Rect r = {d.green->clientRect().left + 20, d.green->clientRect().top + 120, d.green->clientRect().left + 220,
              d.green->clientRect().top + 200};
    d.green->invalidateRect(&r, false);
    if (RenderFrame()) g_shots["dirty"] = ReadBackBuffer();
    PresentFrame();
    return true;
  });
  g_stages.push_back(keys({kKeyLeftCtrl, kKeyF2}));
  g_stages.push_back([&d, &s] {
    if (s.overlay || s.dirtyDisplay) return false;
    d.blue->collapse(StateChange::Clear);  // every window shows its client in the overview
    d.blue->setText("Blue window");
    return true;
  });
  g_stages.push_back(keys({kKeyF10}));
  g_stages.push_back([&s] {
    OsSleep(0.02);
    return (s.systemFlags & kSysOverviewSettled) != 0;
  });
  g_stages.push_back([&d] {
    Capture("overview");
    for (const Window* w : {static_cast<Window*>(d.red), static_cast<Window*>(d.green),
                            static_cast<Window*>(d.blue)}) {
      g_overviewRects[w] = {w->displayFrameRect(), w->displayClientRect()};
    }
    return true;
  });
  g_stages.push_back(keys({kKeyF10}));
  g_stages.push_back([&s] {
    OsSleep(0.02);
    return !(s.systemFlags & kSysOverviewShown);
  });
}

// ---- benchmark ------------------------------------------------------------------------------

void RunBench(const std::string& shots) {
  // Enough text to fill every client area.
  static const std::string text = std::string(kLorem) + "\n\n" + kLorem + "\n\n" + kLorem + "\n\n" + kLorem;
  std::vector<Window*> windows;
  const uint32_t framed = kWinVisible | kWinTitleBar | kWinShadow | kWinThickBorder | kWinResizable |
                          kWinBackground | kWinCloseBox | kWinZoomBox | kWinCollapseBox;
  for (int i = 0; i < 20; ++i) {
    char title[32];
    std::snprintf(title, sizeof title, "Text window %d", i + 1);
    TextWindow* w = new TextWindow(framed, title, 0xFFF0F0F0u, text.c_str());
    w->setBounds(20 + (i % 5) * 230, 20 + (i / 5) * 230, 400, 330);
    windows.push_back(w);
  }
  RequestFullRedraw();
  RenderFrame();
  if (!shots.empty()) {
    const std::string path = shots + "/bench.png";
    if (!WritePng(path, ReadBackBuffer())) {
      std::fprintf(stderr, "toolkit-demo: cannot write %s\n", path.c_str());
      ++g_failures;
    }
  }
  PresentFrame();
  const FrameTiming full = TimeFrames([] { RequestFullRedraw(); }, 20);
  Window* target = windows[12];
  const FrameTiming partial = TimeFrames(
      [target] {
        Rect r = {target->clientRect().left + 10, target->clientRect().top + 10, target->clientRect().left + 60,
                  target->clientRect().top + 30};
        target->invalidateRect(&r, false);
      },
      100);
  std::printf("full redraw of %dx%d with 20 overlapping text windows: median %.3f ms, mean %.3f ms (20 runs)\n",
              GetScreenSize().x, GetScreenSize().y, full.median, full.mean);
  std::printf("partial redraw after one 50x20 invalidation: median %.3f ms, mean %.3f ms (100 runs)\n",
              partial.median, partial.mean);
  std::printf("partial / full: %.2f%% of the median (target: under 10%%)\n", 100.0 * partial.median / full.median);
}

}  // namespace

int main(int argc, char** argv) {
  std::string res = VARN_RES_DIR;
  std::string shots;
  bool check = false, bench = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--res") && i + 1 < argc) res = argv[++i];
    else if (!std::strcmp(argv[i], "--shots") && i + 1 < argc) shots = argv[++i];
    else if (!std::strcmp(argv[i], "--check")) check = true;
    else if (!std::strcmp(argv[i], "--bench")) bench = true;
    else {
      std::fprintf(stderr, "usage: toolkit-demo [--res DIR] [--shots DIR] [--check] [--bench]\n");
      return 2;
    }
  }
  g_scripted = !shots.empty() || check || bench;
  const int width = bench ? 1280 : 1024, height = bench ? 1024 : 768;

  OsInit();
  if (!OsSetWindow(width, height, "Varn toolkit demo", 0, g_scripted ? 0 : 1)) {
    std::fprintf(stderr, "toolkit-demo: cannot open the window\n");
    OsTerminate();
    return 1;
  }
  glEnable(GL_DEPTH_TEST);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  DetermineSwapChainLength();

  BitmapFont* font = LoadBitmapFont((res + "/tessel.varnfont").c_str());
  if (!font) {
    std::fprintf(stderr, "toolkit-demo: no font in %s\n", res.c_str());
    OsTerminate();
    return 1;
  }
  SkinPainter* skin = new SkinPainter((res + "/texturepack").c_str());
  SetDefaultFont(font);
  SetSkinPainter(skin);
  SetPartialRedraw(true);
  SetPumpFunction(DemoPump);
  SetQuitConfirmation(AskQuit);
  InitWindowSystem();
  ResizeScreen(width, height);
  ConnectPlatformInput();

  Demo demo;
  if (bench) {
    TheWindowSystem().running = true;
    RunBench(shots);
  } else {
    BuildWindows(demo);
    if (g_scripted) ScheduleShots(demo);
    else
      std::printf(
          "Ctrl+F1 overlay, Ctrl+F2 dirty rectangles, F10 overview, F11 next window, Ctrl+F12 screenshot to the "
          "clipboard; the green window's button opens a modal box.\n");
    std::fflush(stdout);
    SuspendWindowSystem(false);
    RunEventLoop();
  }

  if (!shots.empty()) {
    for (const auto& s : g_shots) {
      const std::string path = shots + "/" + s.first + ".png";
      if (!WritePng(path, s.second)) {
        std::fprintf(stderr, "toolkit-demo: cannot write %s\n", path.c_str());
        ++g_failures;
      }
    }
  }
  if (check) RunProbes(demo);

  ShutdownWindowSystem();
  BitmapFont::destroy(font);
  delete skin;
  OsTerminate();
  return g_failures ? 1 : 0;
}
