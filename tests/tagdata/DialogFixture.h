// Interface dialog bodies ('bina') assembled byte by byte from the layout:
// a 12-byte header, 24-byte control records, then the 0-terminated texts.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "../codex/TagFixture.h"

namespace dialogfixture {

using fixture::Bytes;

struct Control {
  Control(const char* type_, int16_t id_, int16_t top_, int16_t left_, int16_t bottom_, int16_t right_,
          std::string text_)
      : type(type_), id(id_), top(top_), left(left_), bottom(bottom_), right(right_), text(std::move(text_)) {}
  const char* type;
  int16_t id;
  int16_t top, left, bottom, right;
  std::string text;
  uint8_t reservedFill = 0;  // written into the reserved bytes
};

inline void Put16(Bytes& b, int16_t v) {
  b.push_back(uint8_t(uint16_t(v) >> 8));
  b.push_back(uint8_t(uint16_t(v) & 0xFF));
}

// Header and records only; texts() gives the text area.
inline Bytes Head(int16_t version, int16_t count, int16_t top, int16_t left, int16_t bottom, int16_t right,
                  const std::vector<Control>& controls) {
  Bytes b;
  for (int16_t v : {version, count, top, left, bottom, right}) Put16(b, v);
  for (const Control& c : controls) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(c.type[i]));
    b.push_back(c.reservedFill);
    b.push_back(c.reservedFill);
    Put16(b, c.id);
    for (int i = 0; i < 8; ++i) b.push_back(c.reservedFill);
    for (int16_t v : {c.top, c.left, c.bottom, c.right}) Put16(b, v);
  }
  return b;
}

inline Bytes Texts(const std::vector<Control>& controls) {
  Bytes b;
  for (const Control& c : controls) {
    b.insert(b.end(), c.text.begin(), c.text.end());
    b.push_back(0);
  }
  return b;
}

inline Bytes Body(int16_t version, int16_t top, int16_t left, int16_t bottom, int16_t right,
                  const std::vector<Control>& controls) {
  return fixture::Concat(Head(version, int16_t(controls.size()), top, left, bottom, right, controls),
                         Texts(controls));
}

}  // namespace dialogfixture
