// Builds 'soun' bodies byte by byte from the documented layout (64-byte
// header, 32-byte name and sound records, 34-byte IMA4 packets), without
// the program's own codec.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../codex/TagFixture.h"

namespace soundfixture {

using fixture::Bytes;

// A packet: big-endian header word, then 64 nibbles, low nibble first.
inline Bytes Packet(uint16_t head, const std::vector<uint8_t>& nibbles = {}) {
  Bytes p(34, 0);
  fixture::PutU16(p, 0, head);
  for (size_t k = 0; k < nibbles.size() && k < 64; ++k) p[2 + k / 2] |= uint8_t((nibbles[k] & 15) << ((k & 1) ? 4 : 0));
  return p;
}

struct Sound {
  std::string name;
  uint32_t flags = 1;
  uint16_t bits = 16;
  uint16_t channels = 1;
  uint32_t rate = 22050u << 16;
  std::vector<Bytes> packets;
  int64_t packetCount = -1;  // -1: the number of packets
};

struct Layout {
  int64_t count = -1;        // -1: the number of sounds
  int64_t nameOffset = -1;   // -1: 64
  int64_t soundOffset = -1;  // -1: after the names
};

// Offsets: header @20 sound offset, @36 count, @40 name offset; name record
// @6 name (25 bytes); sound record @0 flags, @4 bits, @8 channels, @12 rate,
// @16 packet count, @28 pointer slot (0).
inline Bytes Body(const std::vector<Sound>& sounds, const Layout& l = {}) {
  const size_t n = sounds.size();
  const uint32_t nameOffset = l.nameOffset < 0 ? 64 : uint32_t(l.nameOffset);
  const uint32_t soundOffset = l.soundOffset < 0 ? uint32_t(64 + 32 * n) : uint32_t(l.soundOffset);
  Bytes b(64 + 64 * n, 0);
  fixture::PutU32(b, 0, 0xDEADBEEF);  // fields the reader does not use
  fixture::PutU16(b, 4, 0x1234);
  fixture::PutU32(b, 20, soundOffset);
  fixture::PutU32(b, 36, l.count < 0 ? uint32_t(n) : uint32_t(l.count));
  fixture::PutU32(b, 40, nameOffset);
  for (size_t i = 0; i < n; ++i) {
    const Sound& s = sounds[i];
    const size_t name = 64 + 32 * i, rec = 64 + 32 * n + 32 * i;
    fixture::PutU16(b, name, 7);
    fixture::PutText(b, name + 6, s.name, 25);
    fixture::PutU32(b, rec, s.flags);
    fixture::PutU16(b, rec + 4, s.bits);
    fixture::PutU16(b, rec + 6, 0x5555);
    fixture::PutU16(b, rec + 8, s.channels);
    fixture::PutU32(b, rec + 12, s.rate);
    fixture::PutU32(b, rec + 16, s.packetCount < 0 ? uint32_t(s.packets.size()) : uint32_t(s.packetCount));
  }
  for (const Sound& s : sounds)
    for (const Bytes& p : s.packets) b.insert(b.end(), p.begin(), p.end());
  return b;
}

// n silent packets whose predictor stays at value (a multiple of 128).
inline std::vector<Bytes> Flat(size_t n, int16_t value) {
  return std::vector<Bytes>(n, Packet(uint16_t(value) & 0xFF80));
}

inline uint32_t LE32(const Bytes& b, size_t at) {
  return uint32_t(b.at(at)) | (uint32_t(b.at(at + 1)) << 8) | (uint32_t(b.at(at + 2)) << 16) |
         (uint32_t(b.at(at + 3)) << 24);
}
inline uint16_t LE16(const Bytes& b, size_t at) { return uint16_t(b.at(at) | (b.at(at + 1) << 8)); }

}  // namespace soundfixture
