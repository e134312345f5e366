// UTF-8 to and from UTF-16 units, the form the character map converts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Units of the text; a malformed or overlong sequence gives U+FFFD, a code
// point above U+FFFF a surrogate pair.
std::vector<uint16_t> Utf8ToUtf16(const std::string& utf8);
// UTF-8 of the units; an unpaired surrogate gives U+FFFD.
std::string Utf16ToUtf8(const std::vector<uint16_t>& units);
