// The body of a text tag ('ditl', 'scri', 'stli', 'temp', 'text'): 8-bit
// characters without a terminating byte or a header of its own; its length is
// the tag header's size. These conversions are what the text editor shows
// and writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace TextTagBody {

// True for the groups whose body is one free text ('ditl', 'scri', 'text');
// the others ('stli', 'temp') are lists of lines.
bool IsFreeTextGroup(uint32_t group);

// A free-text body as shown: the bytes up to the first 0 byte.
std::string FreeText(const uint8_t* data, size_t size);

// A line-list body as shown: every 0 byte, line feed and carriage return ends
// a line, and a run of them is one break, so empty lines are dropped.
std::vector<std::string> Lines(const uint8_t* data, size_t size);

// The bytes written for a text whose lines are joined by line feeds: every
// line feed becomes a carriage return; nothing is appended.
std::string Encode(const std::string& text);

}  // namespace TextTagBody
