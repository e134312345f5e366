/*
 * Parses a sequence settings text into a SequenceSettings, line by line. ApplySequenceScript
 * splits the text into lines and hands each to ApplyLine. A line starting with '(' adds to the
 * frame list; any other line is split at its first space into a key, matched against the known
 * names in any case, and a value, parsed into the matching field. Every reader works on an
 * explicit length and never reads past it. A later line for the same key overwrites an earlier
 * one, while frame lists accumulate.
 */
#include "collections/SequenceSettings.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/DynArray.h"
#include "core/FileSystem.h"

namespace {

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool EqualsNoCase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Reads [sign] digits at *pos (no blank skipping); false without digits.
// The value saturates at the int32 range.
bool ReadDecimal(const char* text, size_t size, size_t* pos, int32_t* out) {
  size_t i = *pos;
  bool negative = false;
  if (i < size && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= size || !IsDigit(text[i])) return false;
  // Digits are added only while the value is at most 2^31, so the int64 never grows past about
  // 2.1e10; later digits are still consumed. Example: "99999999999" stops adding at 9999999999 and
  // saturates to 2147483647, while "-2147483648" stays exact.
  int64_t value = 0;
  while (i < size && IsDigit(text[i])) {
    if (value <= 2147483648LL) value = value * 10 + (text[i] - '0');
    ++i;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) value = 2147483647LL;
  if (value < -2147483647LL - 1) value = -2147483647LL - 1;
  *out = static_cast<int32_t>(value);
  *pos = i;
  return true;
}

// Leading blanks are skipped and anything after the digits is ignored, e.g. "  12 ticks" gives 12
// and "x" gives 0.
int32_t ParseScriptInt(const std::string& value) {
  size_t i = 0;
  while (i < value.size() && IsBlankChar(value[i])) ++i;
  int32_t n = 0;
  return ReadDecimal(value.data(), value.size(), &i, &n) ? n : 0;
}

// Decimal notation only: [sign] digits [. digits] [e [sign] digits].
float ParseScriptReal(const std::string& value) {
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
  // A mantissa without any digit, such as "." or "-", gives 0 without calling strtof.
  if (digits == 0) return 0.0f;
  // The exponent is taken only when a digit follows its optional sign, so "1.5e" and "2e+" pass
  // just "1.5" and "2" to strtof.
  if (i < value.size() && (value[i] == 'e' || value[i] == 'E')) {
    size_t j = i + 1;
    if (j < value.size() && (value[j] == '+' || value[j] == '-')) ++j;
    if (j < value.size() && IsDigit(value[j])) {
      while (j < value.size() && IsDigit(value[j])) ++j;
      i = j;
    }
  }
  // Only the checked span reaches strtof, so hex, "inf" or "nan" forms are never parsed; "0x10"
  // passes just "0".
  std::string number = value.substr(start, i - start);
  return std::strtof(number.c_str(), nullptr);
}

// An unknown name gives mode 0, the same as "None".
int32_t TransferModeByName(const std::string& value) {
  static const struct {
    const char* name;
    int32_t mode;
  } kModes[] = {{"None", 0}, {"FadeOut", 1}, {"FadeIn", 2}, {"Appearing", 5}, {"Disappearing", 6}, {"Cycle", 7}};
  for (const auto& entry : kModes)
    if (EqualsNoCase(value, entry.name)) return entry.mode;
  return 0;
}

// A frame list from its '(' up to the first ')' or the end of the line.
void AppendFrameList(const char* line, size_t size, std::vector<int32_t>& list) {
  // The leading '(' and every separator (comma, blank, sign) are stepped over, since only '~' and
  // digits produce entries. Numbers are 1-based in the text: "(1, 3, ~, 0)" appends 0, 2,
  // kEmptyFrame, kEmptyFrame. A '-' is skipped, so "-3" reads as 3.
  for (size_t i = 0; i < size && line[i] != ')';) {
    char c = line[i];
    if (c == '~') {
      list.push_back(kEmptyFrame);
      ++i;
    } else if (IsDigit(c)) {
      int32_t n = 0;
      ReadDecimal(line, size, &i, &n);
      list.push_back(n == 0 ? kEmptyFrame : n - 1);
    } else {
      ++i;
    }
  }
}

void ApplyLine(const char* line, size_t size, SequenceSettings& s) {
  // The caller passes a non-empty line that starts with a non-blank character, so line[0] is
  // readable.
  if (line[0] == '(') {
    AppendFrameList(line, size, s.frameList);
    return;
  }
  // Only a space ends the key; a tab does not, and the value keeps any further leading blanks.
  const void* blank = std::memchr(line, ' ', size);
  if (!blank) return;
  size_t keyLength = static_cast<size_t>(static_cast<const char*>(blank) - line);
  std::string key(line, keyLength);
  std::string value(line + keyLength + 1, size - keyLength - 1);
  if (EqualsNoCase(key, "RegPoint")) {
    // Reset before scanning, so a pair that fails to parse leaves (0, 0) rather than the old
    // point. The value must start with '(' right after the single separating space.
    s.regPoint[0] = s.regPoint[1] = 0;
    ScanIntPair(value.data(), value.size(), &s.regPoint[0], &s.regPoint[1]);
  } else if (EqualsNoCase(key, "Radius")) {
    s.radius = ParseScriptReal(value);
  } else if (EqualsNoCase(key, "Top")) {
    s.top = ParseScriptReal(value);
  } else if (EqualsNoCase(key, "Bottom")) {
    s.bottom = ParseScriptReal(value);
  } else if (EqualsNoCase(key, "AlignIndividually")) {
    s.alignIndividually = ParseScriptBool(value.c_str());
  } else if (EqualsNoCase(key, "Views")) {
    s.views = static_cast<uint32_t>(ParseScriptInt(value));
  } else if (EqualsNoCase(key, "Frames")) {
    s.frames = static_cast<uint32_t>(ParseScriptInt(value));
  } else if (EqualsNoCase(key, "NoRotation")) {
    s.noRotation = ParseScriptBool(value.c_str());
  } else if (EqualsNoCase(key, "TicksPerFrame")) {
    s.ticksPerFrame = ParseScriptInt(value);
  } else if (EqualsNoCase(key, "KeyFrame")) {
    s.keyFrame = ParseScriptInt(value);
  } else if (EqualsNoCase(key, "LoopFrame")) {
    s.loopFrame = ParseScriptInt(value);
  } else if (EqualsNoCase(key, "FirstSoundTag")) {
    s.firstSoundTag = ParseFourCC(value);
  } else if (EqualsNoCase(key, "KeySoundTag")) {
    s.keySoundTag = ParseFourCC(value);
  } else if (EqualsNoCase(key, "LastSoundTag")) {
    s.lastSoundTag = ParseFourCC(value);
  } else if (EqualsNoCase(key, "TransferPeriod")) {
    s.transferPeriod = ParseScriptInt(value);
  } else if (EqualsNoCase(key, "TransferMode")) {
    s.transferMode = TransferModeByName(value);
  } else if (EqualsNoCase(key, "GenerateShadows")) {
    s.generateShadows = ParseScriptBool(value.c_str());
  } else if (EqualsNoCase(key, "GenerateShadows.SunElevationAngle")) {
    s.shadowParameters.sunElevation = ParseScriptReal(value);
  } else if (EqualsNoCase(key, "GenerateShadows.SunYawAngle")) {
    s.shadowParameters.sunYaw = ParseScriptReal(value);
  } else if (EqualsNoCase(key, "GenerateShadows.MaxDarkness")) {
    s.shadowParameters.maxDarkness = ParseScriptReal(value);
  } else if (EqualsNoCase(key, "GenerateShadows.MaxFalloff")) {
    s.shadowParameters.maxFalloff = ParseScriptReal(value);
  } else if (EqualsNoCase(key, "BitmapOrder")) {
    if (EqualsNoCase(value, "ViewsThenFrames"))
      s.bitmapOrder = kViewsThenFrames;
    else if (EqualsNoCase(value, "FramesThenViews"))
      s.bitmapOrder = kFramesThenViews;
  }
}

}  // namespace

bool ParseScriptBool(const char* value) {
  // Nothing is trimmed: " yes" and "Yes " are false.
  if (!value) return false;
  std::string v(value);
  return v == "1" || EqualsNoCase(v, "T") || EqualsNoCase(v, "True") || EqualsNoCase(v, "Y") ||
         EqualsNoCase(v, "Yes");
}

int ScanIntPair(const char* text, size_t size, int32_t* first, int32_t* second) {
  size_t i = 0;
  if (i >= size || text[i] != '(') return 0;
  ++i;
  while (i < size && IsBlankChar(text[i])) ++i;
  // Blanks are skipped after '(' and after ',' but not before the comma, so "(1 ,2)" reads one
  // number.
  if (!ReadDecimal(text, size, &i, first)) return 0;
  if (i >= size || text[i] != ',') return 1;
  ++i;
  while (i < size && IsBlankChar(text[i])) ++i;
  if (!ReadDecimal(text, size, &i, second)) return 1;
  return 2;
}

void ApplySequenceScript(const char* text, size_t size, SequenceSettings& settings) {
  size_t pos = 0;
  // Blank skipping also passes over line breaks, so empty lines and the '\n' of "\r\n" never reach
  // ApplyLine.
  while (true) {
    while (pos < size && IsBlankChar(text[pos])) ++pos;
    // A zero byte ends the text as it ends a C string.
    if (pos >= size || text[pos] == '\0') return;
    size_t end = pos;
    while (end < size && text[end] != '\n' && text[end] != '\r' && text[end] != '\0') ++end;
    ApplyLine(text + pos, end - pos, settings);
    if (end < size && text[end] == '\0') return;
    pos = end;
  }
}

void ReadSequenceScript(const std::string& path, SequenceSettings& settings) {
  DynArrayOf<uint8_t> bytes;
  // An unreadable file leaves every setting as it was.
  if (!ReadWholeFile(path, &bytes, true)) return;
  ApplySequenceScript(reinterpret_cast<const char*>(bytes.items()), bytes.length, settings);
}
