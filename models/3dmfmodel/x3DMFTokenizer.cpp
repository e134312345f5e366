#include "models/3dmfmodel/x3DMFTokenizer.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

bool x3DMFTokenizer::tokenize() {
  char* p = cursor_;
  char* lineStart = p;
  bool atLineStart = true;
  while (*p) {
    const char c = *p;
    if (IsLineEnd(c)) {
      *p++ = 0;
      ++line;
      lineStart = p;
      atLineStart = true;
      continue;
    }
    if (IsBlank(c)) {
      *p++ = 0;
      continue;
    }
    if (atLineStart && c == '#') {
      while (*p && !IsLineEnd(*p)) ++p;
      continue;
    }
    atLineStart = false;
    char* start = p;
    while (*p && !IsBlank(*p) && !IsLineEnd(*p)) ++p;
    x3DMFToken token;
    token.text = start;
    token.length = static_cast<uint32_t>(p - start);
    token.column = static_cast<uint32_t>(start - lineStart);
    token.line = line;
    tokens.push_back(token);
    // The blank or line end after the token is overwritten with NUL by the
    // next step, which terminates the token in place.
  }
  cursor_ = p;
  return true;
}
