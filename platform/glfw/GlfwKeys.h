// Translation of GLFW 3 key codes into the program's KeyCode values.
#pragma once

// The KeyCode of a GLFW 3 key, or of a printable ASCII character 32-122 that
// the keyboard layout names (letters are upper-cased), or -1 when the key is dropped (F16-F25, keypad
// '=', lock keys, Print Screen, Pause, Super, Menu, unknown keys).
int KeyCodeFromGlfw(int glfwKey);

struct PlatformEvent;

// The key event of a GLFW key callback: a held key's repeats are presses
// (no releases between them). False when the key is dropped.
bool KeyEventFromGlfw(int key, int glfwAction, PlatformEvent* out);
// The character event of a GLFW char-with-modifiers callback: characters
// typed with Ctrl held are dropped, those typed with Alt are kept.
bool CharEventFromGlfw(unsigned int codepoint, int glfwMods, PlatformEvent* out);
// The button event of a GLFW mouse-button callback: buttons 3 and up are dropped.
bool ButtonEventFromGlfw(int button, int glfwAction, PlatformEvent* out);
