// Helpers for assembling big-endian fixtures byte by byte.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <string>
#include <vector>

struct Bytes {
  std::vector<uint8_t> b;
  Bytes& u8(uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Bytes& u16(uint32_t v) { return u8(v >> 8).u8(v); }
  Bytes& u32(uint32_t v) { return u16(v >> 16).u16(v); }
  Bytes& f32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return u32(v);
  }
  Bytes& id(const char* four) {
    for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(four[i]));
    return *this;
  }
  Bytes& zeros(size_t n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
  // NUL-terminated, padded to an even length.
  Bytes& str(const std::string& s) {
    for (char c : s) u8(static_cast<uint8_t>(c));
    u8(0);
    if ((s.size() + 1) % 2) u8(0);
    return *this;
  }
  Bytes& append(const Bytes& o) {
    b.insert(b.end(), o.b.begin(), o.b.end());
    return *this;
  }
  size_t size() const { return b.size(); }
};

// The whole content of a stream.
inline std::vector<uint8_t> StreamBytes(FILE* f) {
  std::vector<uint8_t> out;
  std::fflush(f);
  std::fseek(f, 0, SEEK_END);
  long n = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  out.resize(static_cast<size_t>(n));
  if (n > 0 && std::fread(out.data(), 1, out.size(), f) != out.size()) out.clear();
  return out;
}

inline std::string Hex(const std::vector<uint8_t>& v) {
  std::string s;
  char buf[4];
  for (size_t i = 0; i < v.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02x", v[i]);
    s += buf;
    if (i % 16 == 15) s += '\n';
    else s += ' ';
  }
  return s;
}

// An IFF chunk: id, u32 size, body, pad byte.
inline Bytes Chunk(const char* id, const Bytes& body) {
  Bytes c;
  c.id(id).u32(static_cast<uint32_t>(body.size())).append(body);
  if (body.size() % 2) c.u8(0);
  return c;
}

// A sub-chunk: id, u16 size, body, pad byte.
inline Bytes Sub(const char* id, const Bytes& body) {
  Bytes c;
  c.id(id).u16(static_cast<uint32_t>(body.size())).append(body);
  if (body.size() % 2) c.u8(0);
  return c;
}

// FORM of the type around the chunks.
inline Bytes Form(const char* type, std::initializer_list<Bytes> chunks) {
  Bytes body;
  body.id(type);
  for (const Bytes& c : chunks) body.append(c);
  return Chunk("FORM", body);
}

// LightWave object chunks: points, triangles of point indices, surface names
// and the polygon-to-surface tags.
inline Bytes Points(std::initializer_list<float> xyz) {
  Bytes b;
  for (float f : xyz) b.f32(f);
  return Chunk("PNTS", b);
}

// Triangles of point indices.
inline Bytes Faces(std::initializer_list<std::initializer_list<uint32_t>> polys) {
  Bytes b;
  b.id("FACE");
  for (auto& p : polys) {
    b.u16(static_cast<uint32_t>(p.size()));
    for (uint32_t i : p) b.u16(i);
  }
  return Chunk("POLS", b);
}

inline Bytes Tags(std::initializer_list<const char*> names) {
  Bytes b;
  for (const char* n : names) b.str(n);
  return Chunk("TAGS", b);
}

// A still-image clip.
inline Bytes Clip(uint32_t index, const char* image) {
  Bytes b;
  b.u32(index).append(Sub("STIL", Bytes().str(image)));
  return Chunk("CLIP", b);
}

inline Bytes SurfTags(std::initializer_list<std::pair<uint32_t, uint32_t>> pairs) {
  Bytes b;
  b.id("SURF");
  for (auto& p : pairs) b.u16(p.first).u16(p.second);
  return Chunk("PTAG", b);
}
