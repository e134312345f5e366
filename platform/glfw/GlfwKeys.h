// Translation of GLFW 3 key codes into the program's KeyCode values.
#pragma once

// The KeyCode of a GLFW 3 key, or of a printable ASCII character 32-122 that
// the keyboard layout names (letters are upper-cased), or -1 when the key is dropped (F16-F25, keypad
// '=', lock keys, Print Screen, Pause, Super, Menu, unknown keys).
int KeyCodeFromGlfw(int glfwKey);
