// The "script.txt" files of a folder of high-resolution renders: the file
// order, the alignment, the view order, the scale of a sequence's renders,
// the hue changes of the run and a sequence's frame list. The files are
// plain text of any origin: every read is bounded by the text's length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "collectiondata/SequenceSettings.h"
#include "images/CollectionRecords.h"

// How the registration points of a sequence's renders are aligned.
enum UpResAlignType : int32_t {
  kAlignWholeSequence = 0,
  kAlignBitmapsIndividually = 1,
  kAlignViewsIndividually = 2,
  kAlignFramesIndividually = 3,
};

// What one file may change. imageScale -1 means the sequence has no scale of
// its own.
struct UpResScriptValues {
  BitmapOrder bitmapOrder = kViewsThenFrames;
  int32_t alignType = kAlignWholeSequence;
  int32_t reverseViews = 0;
  int32_t affectsGlobalScale = 1;
  double imageScale = -1.0;
};

// Applies the text (size bytes) to values. Frame-list lines append to
// frameList and "HueChange" lines to hues, each only when given. A line the
// reader cannot use is described in problems (one line each, when given).
void ApplyUpResScript(const char* text, size_t size, std::vector<int32_t>* frameList, std::vector<HueChange>* hues,
                      UpResScriptValues& values, std::vector<std::string>* problems);

// Applies the file at path; a missing or unreadable file changes nothing.
void ReadUpResScript(const std::string& path, std::vector<int32_t>* frameList, std::vector<HueChange>* hues,
                     UpResScriptValues& values, std::vector<std::string>* problems);

// The hue change of a "HueChange" value: an optional name in double quotes,
// then start, median and end hue in degrees and the minimum saturation in
// percent. False (hue untouched) when four integers do not follow.
bool ParseHueChangeValue(const std::string& value, HueChange* hue);
