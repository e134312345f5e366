// Window placements kept in the preferences: a String of five numbers
// "state left top right bottom", the rectangle relative to the parent.
#pragma once

class Window;

// Reads the placement under key and applies it; with keepOnScreen a window
// reaching past the screen is moved back onto it (its size stays). False,
// and the window untouched, when the key holds no String of five numbers.
bool RestoreWindowPlacement(Window* window, const char* key, bool keepOnScreen);
// Stores the window's placement under key.
void SaveWindowPlacement(Window* window, const char* key);
