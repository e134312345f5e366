// Splits a 3DMF text buffer into blank-separated tokens, in place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct x3DMFToken {
  const char* text;  // NUL-terminated in the buffer
  uint32_t length;
  uint32_t column;  // byte offset from the start of its line, from 0
  uint32_t line;    // from 1
};

class x3DMFTokenizer {
 public:
  // buffer must end with a NUL byte and outlive the tokens.
  explicit x3DMFTokenizer(char* buffer) : cursor_(buffer) {}

  // One pass over the buffer up to its first NUL: blanks and line ends
  // become NUL bytes, a '#' that is the first non-blank character of a line
  // starts a comment to the line's end, and every other run of characters
  // is a token. CR and LF each end a line. Always true.
  bool tokenize();

  uint32_t line = 1;
  std::string error;
  std::vector<x3DMFToken> tokens;

 private:
  char* cursor_;
};
