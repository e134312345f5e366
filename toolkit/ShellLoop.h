// The application's frame pump and quit question as the toolkit needs them
// now: one main-loop pass with frame pacing, presenting a drawn frame, the
// window-refresh handler and the quit check. The application takes these
// over when its shell is built.
#pragma once

// One pass: pace (passes at least 2 ms apart), poll the platform, run the
// idle hook, run one toolkit step, present when it drew. Always returns 1.
int RunIdleStep();
// Work of the layers above the toolkit done once a pass between the platform
// poll and the toolkit step (the application polls its tag folders there);
// null removes it.
void SetIdleHook(void (*hook)());
// Presents the frame just drawn; with a rotating swap chain the front
// buffer is copied back so partial redraws draw over what is on screen.
void PresentFrame();
// The platform's refresh handler: full redraw, drawn at once while the
// toolkit is suspended around a native dialog.
void RefreshScreen();
// Routes the platform's window callbacks (refresh, close request, keys,
// characters, mouse, wheel, resize) into the toolkit's event queue.
void ConnectPlatformInput();
// The toolkit's quit confirmation: asks the quit question, then closes all
// windows. Nonzero means quit.
int AskQuit();
// Replaces the quit question (0 "Quit", anything else "Don't Quit"); null
// restores the toolkit's own box, ConfirmQuit.
void SetQuitQuestion(int (*ask)());

// Measures how many buffers the swap chain rotates through (1 to 3) by
// drawing and reading back a pixel; needs the GL context.
int DetermineSwapChainLength();
void SetSwapChainLength(int length);
