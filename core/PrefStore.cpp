/*
 * Settings in a key-ordered map of typed values, converted to and from the line-based text form.
 * parse reads each line as a key, one space and a value, tried as Int, then Real, then quoted
 * String. serialize writes the reverse through the escaping helpers, so each written line parses
 * back to the same type. load reads the whole file through OpenRegularFile before parsing; save
 * writes the serialized text through ReplaceFile.
 */
#include "core/PrefStore.h"

#include <locale.h>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/FileReplacement.h"
#include "core/Log.h"
#include "core/RegularFile.h"

namespace {

bool IsSpace(uint8_t c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

int HexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes "\xNN" at text[i] into *byte; false when it is not such an escape.
bool DecodeEscape(const std::string& text, size_t i, uint8_t* byte) {
  // Testing size < 4 first keeps size - 4 from wrapping around; an escape needs four bytes from i.
  if (text.size() < 4 || i > text.size() - 4) return false;
  if (text[i] != '\\' || text[i + 1] != 'x') return false;
  int hi = HexDigit(static_cast<uint8_t>(text[i + 2]));
  int lo = HexDigit(static_cast<uint8_t>(text[i + 3]));
  if (hi < 0 || lo < 0) return false;
  *byte = static_cast<uint8_t>(hi * 16 + lo);
  return true;
}

std::string Unescape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t b;
    if (text[i] == '\\' && DecodeEscape(text, i, &b)) {
      out.push_back(static_cast<char>(b));
      // Skips the other three bytes of the escape: "\x41" becomes 'A', while "\x4" or "\q" are
      // kept byte for byte.
      i += 3;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

void AppendEscaped(std::string* out, const std::string& text, bool isKey) {
  static const char kHex[] = "0123456789ABCDEF";
  for (char ch : text) {
    uint8_t c = static_cast<uint8_t>(ch);
    // Keys escape the space as well, since a space ends the key when read; texts escape the double
    // quote instead. A key "a b" is written as "a\x20b".
    bool plain = c > 0x20 && c < 0x7F && c != '\\' && (isKey || c != '"');
    if (!isKey && c == ' ') plain = true;
    if (plain) {
      out->push_back(ch);
    } else {
      out->append("\\x");
      out->push_back(kHex[c >> 4]);
      out->push_back(kHex[c & 15]);
    }
  }
}

// "%d" form: optional white space, optional sign, digits, nothing after;
// values outside int32 are not Ints (they fall through to Real).
bool ParseInt(const std::string& v, int32_t* out) {
  size_t i = 0;
  while (i < v.size() && IsSpace(static_cast<uint8_t>(v[i]))) ++i;
  bool negative = false;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
  if (i == v.size()) return false;
  int64_t value = 0;
  for (; i < v.size(); ++i) {
    if (v[i] < '0' || v[i] > '9') return false;
    value = value * 10 + (v[i] - '0');
    // Stops once the value passes 2147483648, the magnitude of INT32_MIN, so long digit runs
    // cannot overflow int64.
    if (value > int64_t(INT32_MAX) + 1) return false;
  }
  if (negative) value = -value;
  // Only -2147483648 may reach that magnitude; "2147483648" is refused here and parse then reads
  // it as a Real.
  if (value < INT32_MIN || value > INT32_MAX) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

locale_t CLocale() {
  // Made once. When newlocale fails, the null result makes ParseReal fall back to strtod in the
  // current locale.
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return loc;
}

// "%lf" form read in the C locale, nothing after.
bool ParseReal(const std::string& v, double* out) {
  if (v.empty() || v.find('\0') != std::string::npos) return false;
  char* end = nullptr;
  locale_t c = CLocale();
  // With the C locale, "2.5" reads even where the user's locale uses a decimal comma.
  double d = c ? strtod_l(v.c_str(), &end, c) : std::strtod(v.c_str(), &end);
  // Any trailing character, even one space, means the value is not a Real.
  if (end == v.c_str() || *end != '\0') return false;
  // strtod skips leading white space itself but must have read a number.
  size_t i = 0;
  while (i < v.size() && IsSpace(static_cast<uint8_t>(v[i]))) ++i;
  if (i == v.size()) return false;
  *out = d;
  return true;
}

// '"' text '"': the text is everything between the first and the last
// double quote of the line, so quotes, tabs and other bytes that older files
// hold unescaped read back too; only a NUL is refused.
bool ParseString(const std::string& v, std::string* out) {
  if (v.size() < 2 || v.front() != '"' || v.back() != '"') return false;
  std::string body = v.substr(1, v.size() - 2);
  if (body.find('\0') != std::string::npos) return false;
  *out = Unescape(body);
  return true;
}

std::string FormatReal(double value) {
  char buffer[400];  // DBL_MAX in fixed form with 6 decimals fits
  // to_chars ignores the locale, so 2.5 always writes as "2.500000".
  auto r = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
  return std::string(buffer, r.ptr);
}

}  // namespace

bool PrefStore::getInt(const char* key, int32_t* out) const {
  auto it = entries_.find(key);
  // An entry of another type counts as absent here; a Real is never narrowed to an Int.
  if (it == entries_.end() || it->second.type != kPrefInt) return false;
  *out = it->second.integer;
  return true;
}

bool PrefStore::getReal(const char* key, double* out) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return false;
  if (it->second.type == kPrefReal) *out = it->second.real;
  else if (it->second.type == kPrefInt) *out = it->second.integer;
  else return false;
  return true;
}

bool PrefStore::getString(const char* key, std::string* out) const {
  auto it = entries_.find(key);
  if (it == entries_.end() || it->second.type != kPrefString) return false;
  *out = it->second.text;
  return true;
}

bool PrefStore::getStringList(const char* key, std::vector<std::string>* out) const {
  std::string text;
  if (!getString(key, &text)) return false;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ';') {
      // Each ';' closes an item: "a;;b;" appends "a", "" and "b", and "a;b" appends only "a".
      out->push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  // An out vector that already held items also gives true.
  return !out->empty();
}

void PrefStore::setInt(const char* key, int32_t value) {
  PrefValue v;
  v.type = kPrefInt;
  v.integer = value;
  // A fresh PrefValue replaces the entry whole, so fields left over from an earlier value of
  // another type are zeroed.
  entries_[key] = std::move(v);
}

void PrefStore::setReal(const char* key, double value) {
  PrefValue v;
  v.type = kPrefReal;
  v.real = value;
  entries_[key] = std::move(v);
}

void PrefStore::setString(const char* key, const std::string& text) {
  PrefValue v;
  v.type = kPrefString;
  v.text = text;
  entries_[key] = std::move(v);
}

void PrefStore::setStringList(const char* key, const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) {
    text += item;
    text += ';';
  }
  setString(key, text);
}

uint32_t PrefStore::parse(const uint8_t* data, size_t size) {
  uint32_t malformed = 0;
  size_t pos = 0;
  while (pos < size) {
    size_t eol = pos;
    while (eol < size && data[eol] != '\n' && data[eol] != '\r') ++eol;
    if (eol == size) break;  // a last line without a line end is not read
    std::string line(reinterpret_cast<const char*>(data + pos), eol - pos);
    // A "\r\n" pair counts as one line end, and a lone "\r" or "\n" counts as one, so "\n\n"
    // yields an empty line that is skipped.
    pos = eol + ((data[eol] == '\r' && eol + 1 < size && data[eol + 1] == '\n') ? 2 : 1);
    if (line.empty()) continue;

    size_t keyEnd = 0;
    while (keyEnd < line.size() && line[keyEnd] != '\0' && !IsSpace(static_cast<uint8_t>(line[keyEnd])))
      ++keyEnd;
    // The key runs to the first white space or NUL and must be followed by a plain space.
    // "key\t12", a bare "key" and a line starting with a space are all malformed.
    if (keyEnd == 0 || keyEnd == line.size() || line[keyEnd] != ' ') {
      ++malformed;
      continue;
    }
    std::string key = Unescape(line.substr(0, keyEnd));
    // Only the separating space is dropped. Further spaces stay in the value, which ParseInt and
    // ParseReal accept but ParseString does not.
    std::string value = line.substr(keyEnd + 1);
    int32_t i;
    double d;
    std::string s;
    PrefValue v;
    // This order decides the type: "12" is an Int, "12.0" a Real and "\"12\"" a String. v starts
    // as an Int, so only the other branches set the type.
    if (ParseInt(value, &i)) {
      v.integer = i;
    } else if (ParseReal(value, &d)) {
      v.type = kPrefReal;
      v.real = d;
    } else if (ParseString(value, &s)) {
      v.type = kPrefString;
      v.text = std::move(s);
    } else {
      ++malformed;
      continue;
    }
    // A later line with the same key replaces an earlier one. Keys absent from the text keep their
    // existing values.
    entries_[key] = std::move(v);
  }
  return malformed;
}

std::string PrefStore::serialize() const {
  std::string out;
  for (const auto& [key, value] : entries_) {
    if (key.empty()) continue;  // no line form; never set by the program
    AppendEscaped(&out, key, true);
    out.push_back(' ');
    switch (value.type) {
      case kPrefInt: out += std::to_string(value.integer); break;
      case kPrefReal: out += FormatReal(value.real); break;
      default:
        out.push_back('"');
        AppendEscaped(&out, value.text, false);
        out.push_back('"');
        break;
    }
    out.push_back('\n');
  }
  return out;
}

bool PrefStore::load(const std::string& path, std::string* unread) {
  if (unread) unread->clear();
  // A named pipe or device in place of the file must not stall the start.
  auto notRead = [&](const std::string& why) {
    LogToChannel(kLogWarning, "Preferences", "the preferences file '%s' was not read: %s.\n", path.c_str(),
                 why.c_str());
    if (unread) *unread = why;
    return false;
  };
  std::string why;
  FILE* f = OpenRegularFile(path, &why);
  if (!f) {
    struct stat st;
    // lstat tells a missing path (silent, as at a first start) from something present that would
    // not open. lstat does not follow links, so a link to nothing counts as present.
    return ::lstat(path.c_str(), &st) == 0 ? notRead(why) : false;
  }
  std::string bytes;
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), f)) > 0) bytes.append(buffer, got);
  const bool readError = std::ferror(f) != 0;
  const int code = errno;
  std::fclose(f);
  // Parsing happens before a read error is reported, so the lines read before the error are still
  // taken.
  uint32_t malformed = parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  // Part of the file is not the whole of the user's settings.
  if (readError) return notRead(std::string("it could not be read (") + std::strerror(code != 0 ? code : EIO) + ")");
  return malformed == 0;
}

OpResult PrefStore::save(const std::string& path) const {
  std::string text = serialize();
  std::string error;
  // The writer reports success only when fwrite took every byte; ReplaceFile's error text becomes
  // the failure message.
  if (!ReplaceFile(
          path, [&text](FILE* f) { return std::fwrite(text.data(), 1, text.size(), f) == text.size(); }, &error))
    return OpResult::Failed(error);
  return OpResult::Done();
}
