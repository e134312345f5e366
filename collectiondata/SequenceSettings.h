// The settings a "script.txt" file beside a folder of rendered images can
// change, and the reader of such files. The files are plain text of any
// origin: every read is bounded by the text's length and no value can make a
// number overflow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/StringUtil.h"
#include "images/Shadow.h"

enum BitmapOrder : int32_t { kFramesThenViews = 1, kViewsThenFrames = 2 };

// An empty entry of a frame list: the output frame shows nothing.
constexpr int32_t kEmptyFrame = -1;

struct SequenceSettings {
  int32_t regPoint[2] = {0, 0};
  float radius = 20.0f;
  float bottom = -10.0f;
  float top = 60.0f;
  int32_t invertAlphas = 0;
  int32_t alignIndividually = 0;  // kept for the file; a standard build ignores it
  uint32_t views = 0;             // 0: derive
  uint32_t frames = 0;            // 0: derive
  BitmapOrder bitmapOrder = kViewsThenFrames;
  std::vector<int32_t> frameList;  // source frame of each output frame, 0-based, kEmptyFrame = none
  int32_t noRotation = 0;
  int32_t ticksPerFrame = 2;
  int32_t keyFrame = 0;
  int32_t loopFrame = 0;
  uint32_t firstSoundTag = 0xFFFFFFFFu;
  uint32_t keySoundTag = 0xFFFFFFFFu;
  uint32_t lastSoundTag = 0xFFFFFFFFu;
  int32_t transferPeriod = 0;
  int32_t transferMode = 0;
  int32_t generateShadows = 0;
  ShadowParameters shadowParameters;
};

// "1", "T", "True", "Y", "Yes" in any case: true; any other text false.
bool ParseScriptBool(const char* value);

// Applies the settings text (size bytes, need not end in a zero byte) line by
// line to settings; unknown keys and lines without a blank are ignored.
void ApplySequenceScript(const char* text, size_t size, SequenceSettings& settings);

// Applies the settings file at path; a missing or unreadable file changes
// nothing.
void ReadSequenceScript(const std::string& path, SequenceSettings& settings);

// Reads "(%d,%d)" from the start of text (scanf rules: blanks before each
// number are skipped, the other characters must match). Returns how many
// numbers were read (0, 1 or 2); a number beyond the int32 range saturates.
int ScanIntPair(const char* text, size_t size, int32_t* first, int32_t* second);

// ---- the line rules shared with the high-resolution builder's files ----

// Calls apply(line, length) for every line of the text: leading white space
// skipped, a line ends at a line feed, a carriage return or the end; a zero
// byte ends the text.
void ForEachScriptLine(const char* text, size_t size, const std::function<void(const char*, size_t)>& apply);
// Splits a line at its first blank; false for a line without one.
bool SplitScriptLine(const char* line, size_t size, std::string* key, std::string* value);
// Keys and named values compare without regard to ASCII case.
bool ScriptKeyIs(const std::string& key, const char* name);
// Reads [sign] digits at *pos (no blank skipping), saturating at the int32
// range; false (nothing read) without digits.
bool ReadScriptDecimal(const char* text, size_t size, size_t* pos, int32_t* out);
// Leading blanks, then [sign] digits; 0 without digits.
int32_t ParseScriptInt(const std::string& value);
// Leading blanks, then decimal notation [sign] digits [. digits] [e [sign]
// digits]; 0 without digits. end (may be null) receives the offset just past
// the number (0 when there was none).
double ParseScriptReal(const std::string& value, size_t* end);
// Appends the entries of a frame-list line (from its '(' up to the first ')'
// or the line end): '~' and 0 an empty entry, n the entry n - 1.
void AppendFrameList(const char* line, size_t size, std::vector<int32_t>& list);
// The number of distinct source frames a frame list names (empty entries
// not counted): each takes one render per view.
uint32_t DistinctSourceFrames(const std::vector<int32_t>& list);
