/*
 * Reads an up-res script line by line and applies its settings to a UpResScriptValues, appending
 * frame-list lines and parsed hue changes to the optional vectors. ReadUpResScript loads the whole
 * file and passes its bytes to ApplyUpResScript, which dispatches on each line's key.
 * ParseHueChangeValue converts one HueChange value into hue units and a 16-bit saturation. A later
 * line for the same key overwrites an earlier one, and a key or value that is not recognised
 * leaves the values as they were.
 */
#include "collectiondata/UpResScript.h"

#include <cstring>

#include "collectiondata/HueUnits.h"
#include "collectiondata/SequenceSettings.h"
#include "core/DynArray.h"
#include "core/FileSystem.h"

namespace {

// Percent to the 16-bit minimum saturation: 100 or more is 65535, else
// percent x 65535 / 100 + 1, held at 0 for negative percentages (unlike
// the hue change editor's SaturationOfPercent, which stores 1 for them).
uint16_t ScriptSaturationOfPercent(int32_t percent) {
  if (percent >= 100) return 65535;
  // The arithmetic is done in 64 bits so that large negative percentages cannot overflow. For
  // example, 50 gives 3276750 / 100 = 32767, plus 1 = 32768, and 0 gives 1. The value -1 gives
  // -655 + 1 = -654, which is held at 0.
  const int64_t value = int64_t{percent} * 65535 / 100 + 1;
  return static_cast<uint16_t>(value < 0 ? 0 : value);
}

}  // namespace

bool ParseHueChangeValue(const std::string& value, HueChange* hue) {
  HueChange parsed;
  // Zeroing first keeps the copied name terminated, because at most sizeof name - 1 bytes are
  // copied into it.
  std::memset(&parsed, 0, sizeof parsed);
  size_t pos = 0;
  if (!value.empty() && value[0] == '"') {
    size_t close = value.find('"', 1);
    if (close == std::string::npos) close = value.size();
    // The name starts after the opening quote, so its length is close - 1. For "\"Red\" 0 10 20
    // 50", close is 4 and the name is the 3 bytes Red. With no closing quote, the whole rest of
    // the value becomes the name and pos ends at the end of the value.
    const size_t length = std::min<size_t>(close - 1, sizeof parsed.name - 1);
    std::memcpy(parsed.name, value.data() + 1, length);
    pos = close < value.size() ? close + 1 : close;
  }
  int32_t numbers[4];
  for (int32_t& n : numbers) {
    while (pos < value.size() && (value[pos] == ' ' || value[pos] == '\t')) ++pos;
    // If any of the four integers cannot be read, the function returns false and *hue is left
    // untouched. An unclosed quote always leads here, because no text is left to read.
    if (!ReadScriptDecimal(value.data(), value.size(), &pos, &n)) return false;
  }
  parsed.startHue = HueValueOfDegrees(numbers[0]);
  parsed.medianHue = HueValueOfDegrees(numbers[1]);
  parsed.endHue = HueValueOfDegrees(numbers[2]);
  parsed.minSaturation = ScriptSaturationOfPercent(numbers[3]);
  *hue = parsed;
  return true;
}

void ApplyUpResScript(const char* text, size_t size, std::vector<int32_t>* frameList, std::vector<HueChange>* hues,
                      UpResScriptValues& values, std::vector<std::string>* problems) {
  ForEachScriptLine(text, size, [&](const char* line, size_t n) {
    // A line starting with '(' is taken as a frame list before any key splitting. When frameList
    // is null, the line is dropped.
    if (line[0] == '(') {
      if (frameList) AppendFrameList(line, n, *frameList);
      return;
    }
    std::string key, value;
    // A line that does not split into a key and a value is skipped without a problem entry.
    if (!SplitScriptLine(line, n, &key, &value)) return;
    if (ScriptKeyIs(key, "BitmapOrder")) {
      if (ScriptKeyIs(value, "ViewsThenFrames")) values.bitmapOrder = kViewsThenFrames;
      else if (ScriptKeyIs(value, "FramesThenViews")) values.bitmapOrder = kFramesThenViews;
    } else if (ScriptKeyIs(key, "AlignType")) {
      static const char* const kTypes[] = {"WholeSequence", "BitmapsIndividually", "ViewsIndividually",
                                           "FramesIndividually"};
      // The index of the matching name becomes alignType, following the order of UpResAlignType. A
      // name that matches none of them leaves alignType unchanged.
      for (int32_t i = 0; i < 4; ++i)
        if (ScriptKeyIs(value, kTypes[i])) values.alignType = i;
    } else if (ScriptKeyIs(key, "AlignIndividually")) {
      // This boolean form can only select the whole-sequence or bitmaps-individually alignment.
      values.alignType = ParseScriptBool(value.c_str()) ? kAlignBitmapsIndividually : kAlignWholeSequence;
    } else if (ScriptKeyIs(key, "AffectsGlobalScale")) {
      values.affectsGlobalScale = ParseScriptBool(value.c_str()) ? 1 : 0;
    } else if (ScriptKeyIs(key, "ImageScale")) {
      size_t end = 0;
      const double scale = ParseScriptReal(value, &end);
      // The scale is kept only when the whole value was consumed as a number. For "2.5x", end is 3
      // but the size is 4, so imageScale becomes -1.
      values.imageScale = (end == 0 || end != value.size()) ? -1.0 : scale;
      // Every ImageScale line clears affectsGlobalScale, even one with an invalid value. An
      // AffectsGlobalScale line later in the file can set it again.
      values.affectsGlobalScale = 0;
    } else if (ScriptKeyIs(key, "ReverseViews")) {
      values.reverseViews = ParseScriptBool(value.c_str()) ? 1 : 0;
    } else if (ScriptKeyIs(key, "HueChange") && hues) {
      HueChange hue;
      if (ParseHueChangeValue(value, &hue)) {
        hues->push_back(hue);
      } else if (problems) {
        // The quoted value is cut to 80 characters so that one line's message stays short.
        problems->push_back("the line 'HueChange " + value.substr(0, 80) +
                            "' needs four numbers after the name; it is left out");
      }
    }
  });
}

void ReadUpResScript(const std::string& path, std::vector<int32_t>* frameList, std::vector<HueChange>* hues,
                     UpResScriptValues& values, std::vector<std::string>* problems) {
  DynArrayOf<uint8_t> bytes;
  // When the file cannot be read, values and the vectors are left as they were.
  if (!ReadWholeFile(path, &bytes, true)) return;
  ApplyUpResScript(reinterpret_cast<const char*>(bytes.items()), bytes.length, frameList, hues, values, problems);
}
