// A store of typed settings by key, and its text file form.
//
// File form, one entry a line, keys in byte order:
//   Int     key 12
//   Real    key 2.500000          (always with a point, whatever the locale)
//   String  key "text"
// A key ends at the first white space and is followed by exactly one space.
// Lines end in "\n" ("\r" and "\r\n" are read too); a last line without a
// line end is ignored. In keys and string texts the writer escapes every byte
// outside 0x20-0x7E, the backslash and (in texts) the double quote as "\xNN",
// so everything it writes reads back; the reader decodes "\xNN" and takes any
// other backslash literally. A string's text is everything between the first
// and the last double quote of its line, so values that older writers left
// unescaped (quotes, tabs, bytes 0x80-0xFF) read as they were written. A line
// that has none of the three forms is skipped; the lines after it still count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/OpResult.h"

enum PrefType : int32_t { kPrefInt = 0, kPrefReal = 1, kPrefString = 2 };

// One value; only the field of its type is meaningful, the others are zero.
struct PrefValue {
  int32_t type = kPrefInt;
  double real = 0.0;
  std::string text;
  int32_t integer = 0;
};

class PrefStore {
 public:
  // True and *out = the value when key holds an Int; else *out unchanged.
  bool getInt(const char* key, int32_t* out) const;
  // A Real, or an Int converted; else false and *out unchanged.
  bool getReal(const char* key, double* out) const;
  // True and *out = the text when key holds a String; else *out unchanged.
  bool getString(const char* key, std::string* out) const;
  // Appends the items of a String value: the text before each ';' (text after
  // the last ';' is not an item). True when key holds a String and out is not
  // empty afterwards.
  bool getStringList(const char* key, std::vector<std::string>* out) const;

  // Each setter replaces the whole value of the key.
  void setInt(const char* key, int32_t value);
  void setReal(const char* key, double value);
  void setString(const char* key, const std::string& text);
  // Stores every item followed by ';' as a String.
  void setStringList(const char* key, const std::vector<std::string>& items);

  // Removes every entry.
  void clear() { entries_.clear(); }
  // All entries in key (byte) order.
  const std::map<std::string, PrefValue>& entries() const { return entries_; }

  // Reads file text over the store; returns the number of malformed lines
  // skipped (empty lines are not malformed).
  uint32_t parse(const uint8_t* data, size_t size);
  // The whole store in file form.
  std::string serialize() const;

  // Reads the file; false when it cannot be read or held a malformed line
  // (every well-formed line is taken either way). Something in the file's
  // place that cannot be read (a named pipe, a folder, a link to nothing, a
  // file this account may not read) is logged as a warning on the
  // "Preferences" channel with the reason, which *unread (when given) also
  // gets; a missing file, as at a first start, is not, and leaves *unread
  // empty.
  bool load(const std::string& path, std::string* unread = nullptr);
  // Writes the file through a temporary file in the same folder, renamed over
  // the old one only after every byte was written and flushed; failed (and
  // the old file untouched) naming the file and the reason.
  OpResult save(const std::string& path) const;

 private:
  std::map<std::string, PrefValue> entries_;
};
