// The start-up splash and the About window: one window showing the picture
// "res/varn.bmp" (the About form with a column of text beside it), run
// modally and faded out at the end.
#pragma once

#include "toolkit/GLTexture.h"
#include "toolkit/Window.h"

// Alpha of the picture at fraction x (clamped to 0..1) of the fade: a smooth
// ease-out from 255 to 0, (1 - (3 - 2x) x^2) x 255 truncated.
int SplashFadeAlpha(float x);

class VarnSplashScreen : public Window {
 public:
  static constexpr int kAboutTextWidth = 384;
  static constexpr const char* kPicturePath = "res/varn.bmp";
  enum Mode : int { kStartup = 0, kAbout = 1 };

  VarnSplashScreen();
  ~VarnSplashScreen() override;

  void onFrame() override;
  void draw() override;
  void onMouseButton(Event* event) override;

  // Prepares the form and starts holding.
  void begin(Mode newMode, float hold);

  Mode mode = kStartup;
  GLTexture picture;
  float phaseStart = 0;
  float fadeDuration = 1.0f;
  float holdDuration = 1.5f;
  bool fading = false;
  int pictureWidth = 0;
  int pictureHeight = 0;
};

// The one splash window, made (and its picture loaded) on first use.
VarnSplashScreen* GetSplashScreen();
// Shows the splash modally: 1.5 s, then a 1 s fade; returns when it ended,
// or at once on a close request (which the main loop then handles).
void ShowStartupSplash();
// Shows the About window modally: 120 s or until a click, then a 1 s fade.
void ShowAboutWindow();
