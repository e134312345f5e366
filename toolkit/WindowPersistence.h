// Windows and dialogs that come back as the user left them: a window's
// placement (state and frame) kept in a String preference, and a dialog's
// field values kept under "<group>.<field>" keys, chosen by each widget's
// class name.
#pragma once

#include <cstdint>
#include <string>

class Window;

// Reads the placement "state left top right bottom" stored under key and
// applies it. With keepOnScreen the frame is moved (not resized) up and left
// until it fits the screen, and to 0 when it is larger. False, the window
// untouched, when the key holds no String, fewer than five numbers, a state
// other than 0-2 or a frame of negative size.
bool RestoreWindowPlacement(Window* window, const char* key, bool keepOnScreen);
// Stores the window's placement under key as "%d %d %d %d %d".
void SaveWindowPlacement(Window* window, const char* key);

// Saves (save true) or restores one widget's value under key: a "CheckBox"
// its state as an Int (restored silently, and only when 0-3), a "TextBox" its
// whole text as a String, a class registered with SetWidgetPersister through
// its function; any other class nothing.
void PersistWidget(const char* key, Window* widget, bool save);
// PersistWidget for each (const char* field, Window* widget) pair up to a
// null field, with the key "<group>.<field>". save is an int: a bool before
// "..." would be promoted, which va_start does not allow.
void PersistWidgets(const char* group, int save, ...) __attribute__((sentinel));

// How widgets of a class above the toolkit keep their value (the Codex's
// group box). A null function removes the class.
using WidgetPersister = void (*)(const char* key, Window* widget, bool save);
void SetWidgetPersister(const char* className, WidgetPersister persister);

// The String under which a selected tag id is kept: all four bytes, high byte
// first, zero bytes included (the preferences writer escapes them). Read back
// with ParseFourCC.
std::string TagIdPrefText(uint32_t tagId);
