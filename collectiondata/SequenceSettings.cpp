/*
 * Parses the plain-text sequence script line by line into a SequenceSettings. ForEachScriptLine
 * cuts the text into lines. ApplyLine sends a line that starts with '(' to AppendFrameList; any
 * other line is split at its first space into a key, matched without regard to case, and a value
 * read by the typed parsers. The number readers work on explicit lengths and saturate instead of
 * overflowing. DistinctSourceFrames tells how many renders per view a frame list needs.
 */
#include "collectiondata/SequenceSettings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/DynArray.h"
#include "core/FileSystem.h"
#include "core/StringUtil.h"

namespace {

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ScriptKeyIs(const std::string& key, const char* name) {
  // The sizes must be equal and the text must compare equal without regard to case, so "regpoint"
  // matches "RegPoint" but "RegPoints" does not.
  return key.size() == std::strlen(name) && CompareNoCase(key.c_str(), name) == 0;
}

bool ReadScriptDecimal(const char* text, size_t size, size_t* pos, int32_t* out) {
  size_t i = *pos;
  bool negative = false;
  if (i < size && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= size || !IsDigit(text[i])) return false;
  int64_t value = 0;
  while (i < size && IsDigit(text[i])) {
    // Digits are added only while the value is at most 2^31, so it stays far inside int64 however
    // many digits follow. Any extra digits only keep it above the int32 range. Because 2147483648
    // itself is still accepted, "-2147483648" reads exactly.
    if (value <= 2147483648LL) value = value * 10 + (text[i] - '0');
    ++i;
  }
  // Saturation: "-99999999999" stops accumulating at 9999999999, is negated, and is then raised to
  // -2147483648.
  if (negative) value = -value;
  if (value > 2147483647LL) value = 2147483647LL;
  if (value < -2147483647LL - 1) value = -2147483647LL - 1;
  *out = static_cast<int32_t>(value);
  *pos = i;
  // *pos moves only on success, so a failed read leaves the caller's position where it was.
  return true;
}

int32_t ParseScriptInt(const std::string& value) {
  size_t i = 0;
  while (i < value.size() && IsBlankChar(value[i])) ++i;
  int32_t n = 0;
  // Text after the digits is ignored, so "12abc" gives 12, while "abc" or a lone sign gives 0.
  return ReadScriptDecimal(value.data(), value.size(), &i, &n) ? n : 0;
}

// Finds the extent of the decimal number by hand and gives only that slice to strtod. This way
// strtod never sees the hexadecimal, "inf" or "nan" forms it would otherwise accept.
double ParseScriptReal(const std::string& value, size_t* end) {
  size_t i = 0;
  while (i < value.size() && IsBlankChar(value[i])) ++i;
  size_t start = i;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) ++i;
  size_t digits = 0;
  while (i < value.size() && IsDigit(value[i])) ++i, ++digits;
  if (i < value.size() && value[i] == '.') {
    ++i;
    while (i < value.size() && IsDigit(value[i])) ++i, ++digits;
  }
  if (end) *end = 0;
  // A lone sign or "." counts no digits, so it returns 0 with *end left at 0.
  if (digits == 0) return 0.0;
  if (i < value.size() && (value[i] == 'e' || value[i] == 'E')) {
    size_t j = i + 1;
    if (j < value.size() && (value[j] == '+' || value[j] == '-')) ++j;
    // The exponent is taken only when a digit follows, so in "2e+" the number stops before the
    // 'e': the result is 2 and *end is 1.
    if (j < value.size() && IsDigit(value[j])) {
      while (j < value.size() && IsDigit(value[j])) ++j;
      i = j;
    }
  }
  std::string number = value.substr(start, i - start);
  if (end) *end = i;
  return std::strtod(number.c_str(), nullptr);
}

namespace {

float ScriptFloat(const std::string& value) { return static_cast<float>(ParseScriptReal(value, nullptr)); }

int32_t TransferModeByName(const std::string& value) {
  static const struct {
    const char* name;
    int32_t mode;
  } kModes[] = {{"None", 0}, {"FadeOut", 1}, {"FadeIn", 2}, {"Appearing", 5}, {"Disappearing", 6}, {"Cycle", 7}};
  for (const auto& entry : kModes)
    if (ScriptKeyIs(value, entry.name)) return entry.mode;
  return 0;
}

}  // namespace

void AppendFrameList(const char* line, size_t size, std::vector<int32_t>& list) {
  // Stops at the first ')' or the line end. Every other character that is neither '~' nor a digit
  // is skipped, including '-'. For example, "(1, ~, 3, 0)" appends 0, -1, 2, -1, and "-3" reads as
  // 3.
  for (size_t i = 0; i < size && line[i] != ')';) {
    char c = line[i];
    if (c == '~') {
      list.push_back(kEmptyFrame);
      ++i;
    } else if (IsDigit(c)) {
      int32_t n = 0;
      ReadScriptDecimal(line, size, &i, &n);
      // Entries in the script count from 1, so 0 can mean an empty entry. n becomes index n - 1.
      list.push_back(n == 0 ? kEmptyFrame : n - 1);
    } else {
      ++i;
    }
  }
}

bool SplitScriptLine(const char* line, size_t size, std::string* key, std::string* value) {
  // Only a space splits the line, not a tab. Everything after that one space is the value,
  // unchanged. So "TransferMode  Cycle" with two spaces gives " Cycle", which matches no name,
  // while numeric values still read because their parsers skip leading blanks.
  const void* blank = std::memchr(line, ' ', size);
  if (!blank) return false;
  size_t keyLength = static_cast<size_t>(static_cast<const char*>(blank) - line);
  key->assign(line, keyLength);
  value->assign(line + keyLength + 1, size - keyLength - 1);
  return true;
}

namespace {

void ApplyLine(const char* line, size_t size, SequenceSettings& s) {
  // ForEachScriptLine passes only lines that begin with a non-blank, non-zero byte, so line[0]
  // always exists.
  if (line[0] == '(') {
    AppendFrameList(line, size, s.frameList);
    return;
  }
  std::string key, value;
  if (!SplitScriptLine(line, size, &key, &value)) return;
  if (ScriptKeyIs(key, "RegPoint")) {
    // Both numbers are reset first, so a value holding one number, such as "(5)", leaves the
    // second at 0 and not at an earlier setting.
    s.regPoint[0] = s.regPoint[1] = 0;
    ScanIntPair(value.data(), value.size(), &s.regPoint[0], &s.regPoint[1]);
  } else if (ScriptKeyIs(key, "Radius")) {
    s.radius = ScriptFloat(value);
  } else if (ScriptKeyIs(key, "Top")) {
    s.top = ScriptFloat(value);
  } else if (ScriptKeyIs(key, "Bottom")) {
    s.bottom = ScriptFloat(value);
  } else if (ScriptKeyIs(key, "AlignIndividually")) {
    s.alignIndividually = ParseScriptBool(value.c_str());
  } else if (ScriptKeyIs(key, "Views")) {
    s.views = static_cast<uint32_t>(ParseScriptInt(value));
  } else if (ScriptKeyIs(key, "Frames")) {
    s.frames = static_cast<uint32_t>(ParseScriptInt(value));
  } else if (ScriptKeyIs(key, "NoRotation")) {
    s.noRotation = ParseScriptBool(value.c_str());
  } else if (ScriptKeyIs(key, "TicksPerFrame")) {
    s.ticksPerFrame = ParseScriptInt(value);
  } else if (ScriptKeyIs(key, "KeyFrame")) {
    s.keyFrame = ParseScriptInt(value);
  } else if (ScriptKeyIs(key, "LoopFrame")) {
    s.loopFrame = ParseScriptInt(value);
  } else if (ScriptKeyIs(key, "FirstSoundTag")) {
    s.firstSoundTag = ParseFourCC(value);
  } else if (ScriptKeyIs(key, "KeySoundTag")) {
    s.keySoundTag = ParseFourCC(value);
  } else if (ScriptKeyIs(key, "LastSoundTag")) {
    s.lastSoundTag = ParseFourCC(value);
  } else if (ScriptKeyIs(key, "TransferPeriod")) {
    s.transferPeriod = ParseScriptInt(value);
  } else if (ScriptKeyIs(key, "TransferMode")) {
    s.transferMode = TransferModeByName(value);
  } else if (ScriptKeyIs(key, "GenerateShadows")) {
    s.generateShadows = ParseScriptBool(value.c_str());
  } else if (ScriptKeyIs(key, "GenerateShadows.SunElevationAngle")) {
    s.shadowParameters.sunElevation = ScriptFloat(value);
  } else if (ScriptKeyIs(key, "GenerateShadows.SunYawAngle")) {
    s.shadowParameters.sunYaw = ScriptFloat(value);
  } else if (ScriptKeyIs(key, "GenerateShadows.MaxDarkness")) {
    s.shadowParameters.maxDarkness = ScriptFloat(value);
  } else if (ScriptKeyIs(key, "GenerateShadows.MaxFalloff")) {
    s.shadowParameters.maxFalloff = ScriptFloat(value);
  } else if (ScriptKeyIs(key, "BitmapOrder")) {
    // Any other value leaves the earlier bitmap order unchanged.
    if (ScriptKeyIs(value, "ViewsThenFrames"))
      s.bitmapOrder = kViewsThenFrames;
    else if (ScriptKeyIs(value, "FramesThenViews"))
      s.bitmapOrder = kFramesThenViews;
  }
}

}  // namespace

bool ParseScriptBool(const char* value) {
  // A null value is false. "1" is the only digit form accepted, so "0" and "2" are both false.
  if (!value) return false;
  std::string v(value);
  return v == "1" || ScriptKeyIs(v, "T") || ScriptKeyIs(v, "True") || ScriptKeyIs(v, "Y") ||
         ScriptKeyIs(v, "Yes");
}

int ScanIntPair(const char* text, size_t size, int32_t* first, int32_t* second) {
  size_t i = 0;
  // The '(' must be the very first byte, and the closing ')' is never checked. "( 3,-4)" gives 2,
  // with 3 and -4. "(3 ,4)" gives 1, because no blank is skipped before the comma.
  if (i >= size || text[i] != '(') return 0;
  ++i;
  while (i < size && IsBlankChar(text[i])) ++i;
  if (!ReadScriptDecimal(text, size, &i, first)) return 0;
  if (i >= size || text[i] != ',') return 1;
  ++i;
  while (i < size && IsBlankChar(text[i])) ++i;
  if (!ReadScriptDecimal(text, size, &i, second)) return 1;
  return 2;
}

void ForEachScriptLine(const char* text, size_t size, const std::function<void(const char*, size_t)>& apply) {
  size_t pos = 0;
  // A CR LF pair yields no empty line, since the next round skips the LF as a blank.
  while (true) {
    while (pos < size && IsBlankChar(text[pos])) ++pos;
    // A zero byte ends the text as it ends a C string.
    if (pos >= size || text[pos] == '\0') return;
    size_t end = pos;
    while (end < size && text[end] != '\n' && text[end] != '\r' && text[end] != '\0') ++end;
    apply(text + pos, end - pos);
    // A zero byte inside a line ends both that line and the whole text.
    if (end < size && text[end] == '\0') return;
    pos = end;
  }
}

void ApplySequenceScript(const char* text, size_t size, SequenceSettings& settings) {
  ForEachScriptLine(text, size, [&settings](const char* line, size_t n) { ApplyLine(line, n, settings); });
}

void ReadSequenceScript(const std::string& path, SequenceSettings& settings) {
  DynArrayOf<uint8_t> bytes;
  // If the file cannot be read, the function returns before anything is applied, so settings keep
  // their earlier values.
  if (!ReadWholeFile(path, &bytes, true)) return;
  ApplySequenceScript(reinterpret_cast<const char*>(bytes.items()), bytes.length, settings);
}

uint32_t DistinctSourceFrames(const std::vector<int32_t>& list) {
  // Sorts a copy, drops duplicates, then removes kEmptyFrame. For example, {2, 0, -1, 2, 5}
  // becomes {-1, 0, 2, 5} and then {0, 2, 5}, giving 3.
  std::vector<int32_t> distinct(list);
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  distinct.erase(std::remove(distinct.begin(), distinct.end(), kEmptyFrame), distinct.end());
  return static_cast<uint32_t>(distinct.size());
}
