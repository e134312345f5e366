/*
 * Runs one shared window as both the start-up splash and the About box. The window shows a picture
 * loaded once, holds for a set time and then fades it out. GetSplashScreen makes the window on
 * first use, and ShowStartupSplash or ShowAboutWindow set its form through begin, size it from the
 * picture and run it modally. While modal, onFrame moves it from holding to fading and ends the
 * modal run. draw derives the picture's alpha from the same clock.
 */
#include "app/VarnSplashScreen.h"

#include <GL/gl.h>

#include <algorithm>

#include "images/DiskFile.h"
#include "toolkit/Event.h"
#include "toolkit/Render.h"
#include "toolkit/ToolkitPlatform.h"
#include "toolkitdata/BitmapFont.h"

namespace {

VarnSplashScreen* g_splash = nullptr;

const char kAboutText[] =
    "\n"
    "|bVarn|p \"Lantern\" build 1\n"
    "\n"
    "The tag editor of |iVyrm|p\n"
    "\n"
    "Window toolkit, tag database and editors:\n"
    "the Varn developers\n"
    "\n"
    "Interface font: DejaVu Sans\n"
    "(the DejaVu fonts team)\n";

float Now() { return static_cast<float>(ToolkitTime()); }

}  // namespace

// The ends are x = 0 giving 255 and x = 1 giving 0. At x = 0.5, (3 - 1) * 0.25 = 0.5, so alpha is
// 0.5 * 255 = 127.5, truncated to 127.
int SplashFadeAlpha(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return static_cast<int>((1.0f - (3.0f - 2.0f * x) * x * x) * 255.0f);
}

VarnSplashScreen::VarnSplashScreen() : Window(kWinFloating, nullptr) {
  DiskFile file(kPicturePath);
  Image rgb;
  // If the file does not probe or decode, the width and height stay 0. draw then skips the
  // picture, and the start-up form gets a client area with no size.
  if (file.probe() && file.textureImage(&rgb)) {
    picture.create(rgb.pixels, static_cast<int>(rgb.format), static_cast<int>(rgb.width),
                   static_cast<int>(rgb.height), 0, 0);
    pictureWidth = static_cast<int>(rgb.width);
    pictureHeight = static_cast<int>(rgb.height);
  }
}

VarnSplashScreen::~VarnSplashScreen() {
  picture.release();
  // Clears the shared pointer so that the next GetSplashScreen makes a new window instead of
  // returning a deleted one.
  if (g_splash == this) g_splash = nullptr;
}

void VarnSplashScreen::begin(Mode newMode, float hold) {
  mode = newMode;
  holdDuration = hold;
  fadeDuration = 1.0f;
  fading = false;
  phaseStart = Now();
}

void VarnSplashScreen::onFrame() {
  // Timing runs only during a modal run, so a window that is shown but not modal never fades or
  // closes by itself.
  if (!isModal(false)) return;
  const float t = Now();
  if (!fading) {
    // While holding there is no redraw. Fading starts once holdDuration has passed: with the
    // start-up values, at 1.5 s, ending about 2.5 s after begin.
    if (t - phaseStart >= holdDuration) {
      phaseStart = t;
      fading = true;
    }
    return;
  }
  // Redraws every frame of the fade so that draw recomputes the alpha.
  invalidate(false);
  if (t - phaseStart >= fadeDuration) {
    setVisible(false);
    endModal(0);
  }
}

void VarnSplashScreen::draw() {
  beginDraw(1, false);
  int alpha = 255;
  if (fading) alpha = SplashFadeAlpha((Now() - phaseStart) / fadeDuration);
  if (picture.id && pictureWidth > 0 && pictureHeight > 0) {
    glEnable(GL_TEXTURE_2D);
    picture.bind();
    glColor4ub(255, 255, 255, static_cast<GLubyte>(alpha));
    picture.draw(0, 0, 0, pictureWidth, pictureHeight, 0, 0, 0, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
  }
  if (mode == kAbout) {
    Rect r = localClientRect();
    // Puts the text in a column kAboutTextWidth wide at the right. The About client is the
    // picture's width plus that column, so the column begins at the picture's right edge.
    r.left = std::max(r.left, r.right - kAboutTextWidth);
    SetDrawColor(0xFFFFFFFFu);
    // Centred, several lines, drop shadow.
    drawText(&r, 0, kAboutText, kTextMultiLine | kTextCenter | kTextShadow);
  }
  EndDraw();
}

void VarnSplashScreen::onMouseButton(Event* event) {
  // Only the About form ends on a click, and only on a press; the start-up splash ignores the
  // mouse.
  if (mode != kAbout || !event || event->buttonReleased()) return;
  setVisible(false);
  endModal(0);
}

VarnSplashScreen* GetSplashScreen() {
  if (!g_splash) g_splash = new VarnSplashScreen;
  return g_splash;
}

void ShowStartupSplash() {
  VarnSplashScreen* s = GetSplashScreen();
  s->begin(VarnSplashScreen::kStartup, 1.5f);
  s->setFlags(kWinRecentre);
  s->setClientSize(s->pictureWidth, s->pictureHeight);
  s->centerInParent();
  s->setVisible(true);
  // Nothing on the screen answers a close request while the splash is up:
  // the request ends it, and the quit question follows in the main loop.
  s->runModal(kModalKeysToWindow | kModalDim | kModalQuitEnds, nullptr);
  // Hides the window again because runModal can return on a close request, before onFrame has
  // hidden it.
  s->setVisible(false);
}

void ShowAboutWindow() {
  VarnSplashScreen* s = GetSplashScreen();
  s->begin(VarnSplashScreen::kAbout, 120.0f);
  s->setFlags(kWinTitleBar | kWinShadow | kWinThickBorder | kWinDarkBackground);
  s->setText("About Varn");
  s->setClientSize(s->pictureWidth + VarnSplashScreen::kAboutTextWidth, s->pictureHeight);
  s->centerInParent();
  s->setVisible(true);
  s->runModal(kModalKeysToWindow | kModalDim, nullptr);
}
