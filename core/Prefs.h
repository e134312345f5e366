// The process-wide settings: one PrefStore, read from "res/prefs.txt" at
// start-up (over the defaults the shell sets) and written back at exit.
#pragma once

#include <cstdint>
#include <string>

#include "core/OpResult.h"
#include "core/PrefStore.h"
#include "core/StringArray.h"

// Relative to the current folder.
constexpr const char* kPrefsFilePath = "res/prefs.txt";

// The one store of the process.
PrefStore& GlobalPrefStore();

// Typed getters: true and *out set when the key holds that type (GetPrefReal
// also takes an Int); otherwise false and *out unchanged.
bool GetPrefInt(const char* key, int32_t* out);
bool GetPrefReal(const char* key, double* out);
bool GetPrefString(const char* key, std::string* out);

// Appends the items of a String value (the text before each ';'); true when
// the key holds a String and out is not empty afterwards.
bool GetPrefStringList(const char* key, StringArray* out);

// Setters replace the key's whole value.
void SetPrefInt(const char* key, int32_t value);
void SetPrefReal(const char* key, double value);
void SetPrefString(const char* key, const char* text);
// The same for a text that may hold zero bytes.
void SetPrefString(const char* key, const std::string& text);
// Stores every item followed by ';' ("a;b;"; an empty list gives "").
void SetPrefStringList(const char* key, const StringArray* items);

// Reads "res/prefs.txt" over the store; false when it cannot be read or a
// malformed line was skipped.
bool LoadPrefs();
// Writes the store to "res/prefs.txt" (temporary file, then rename); failed,
// naming the file and the reason, when anything failed, the old file then
// being untouched. A file that LoadPrefs found but could not read is never
// written: failed, saying why.
OpResult SavePrefs();
