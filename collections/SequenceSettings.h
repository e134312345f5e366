// The settings a "script.txt" file beside a folder of rendered images can
// change, and the reader of such files. The files are plain text of any
// origin: every read is bounded by the text's length and no value can make a
// number overflow.
#pragma once

#include <cstddef>
#include <cstdint>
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
  int32_t bitmapOrder = kViewsThenFrames;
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
