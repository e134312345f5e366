// The 'soun' body reader, the IMA4 decoder and the WAV writer, on bodies
// made byte by byte; the WAV files are also read back by sox.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "SoundFixture.h"
#include "TestSupport.h"
#include "tagdata/SoundTagData.h"
#include "tagdata/WavWriter.h"

namespace {

using soundfixture::Body;
using soundfixture::Bytes;
using soundfixture::Packet;
using soundfixture::Sound;

// Reads body as if it stood at offset `prefix` of a file (an archive entry),
// with `declared` as the tag header's size (-1: the body's length).
SoundBodyError Read(SoundTagData& data, const Bytes& body, size_t prefix = 64, int64_t declared = -1) {
  // The 0xEE prefix stands where an archive's earlier data would be, so a reader that ignored
  // h.dataOffset and started at the stream's beginning would see junk instead of the body's
  // header.
  FILE* f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  Bytes junk(prefix, 0xEE);
  std::fwrite(junk.data(), 1, junk.size(), f);
  if (!body.empty()) std::fwrite(body.data(), 1, body.size(), f);
  std::rewind(f);
  TagHeader h = {};
  h.dataOffset = uint32_t(prefix);
  // With declared at -1 the header claims exactly the bytes written; a larger value claims bytes
  // past the file's end, and the uint32_t cast keeps 0xFFFFFFFF as 4 GiB - 1.
  h.size = declared < 0 ? uint32_t(body.size()) : uint32_t(declared);
  SoundBodyError e = ReadSoundBody(data, f, &h);
  std::fclose(f);
  return e;
}

std::vector<int16_t> Samples(const SoundRecord& s) {
  return std::vector<int16_t>(s.samples, s.samples + s.sampleCount());
}

// sox's own reading of a WAV file: "channels rate samples-per-channel".
std::string SoxInfo(const std::string& path) {
  // The three soxi answers come one per line and are joined with single spaces; because of &&, a
  // failing call ends the chain and the shorter string fails the comparison.
  std::string cmd = "soxi -c '" + path + "' && soxi -r '" + path + "' && soxi -s '" + path + "'";
  FILE* p = popen(cmd.c_str(), "r");
  // "no sox" matches no expected string, so a missing pipe fails the test instead of skipping the
  // check.
  if (!p) return "no sox";
  std::string out;
  char buf[128];
  while (std::fgets(buf, sizeof buf, p)) {
    std::string line(buf);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    out += (out.empty() ? "" : " ") + line;
  }
  pclose(p);
  return out;
}

// Ten packets of 64 mono samples give 640 samples of 2 bytes, which is 1280 data bytes, plus the
// 44-byte WAV header: 1324.
TEST(SoundTagData, AMonoSoundOfTenPacketsListsAndExportsAs1324Bytes) {
  Sound s;
  s.name = "Growl";
  // Each header is 256 & 0xFF80 = 0x0100 with step index 0 and zero nibbles, so every decoded
  // sample stays 256.
  s.packets = soundfixture::Flat(10, 256);
  SoundTagData data;
  // A prefix of 100 rather than the default 64 checks that the body is found through the header's
  // dataOffset.
  ASSERT_EQ(Read(data, Body({s}), 100), SoundBodyError::kNone);
  ASSERT_EQ(data.sounds.size(), 1u);
  ASSERT_EQ(data.names.size(), 1u);
  EXPECT_STREQ(data.names[0].name, "Growl");
  const SoundRecord& r = data.sounds[0];
  EXPECT_EQ(r.bits, 16);
  EXPECT_EQ(r.channels, 1);
  EXPECT_EQ(r.sampleRate(), 22050u);
  EXPECT_EQ(r.sampleCount(), 640u);
  // The rate is stored as 22050 << 16; 640 / 22050 is under a second, and whole seconds give 0.
  EXPECT_EQ(r.durationSeconds(), 0);
  EXPECT_EQ(Samples(r), std::vector<int16_t>(640, 256));

  TempFolder folder;
  std::string path = folder.file("growl.wav");
  ASSERT_EQ(ExportSoundAsWav(r, path.c_str()).value(), 1);
  Bytes wav = fixture::ReadFile(path);
  ASSERT_EQ(wav.size(), 44u + 1280u);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  // The RIFF size counts everything after its first 8 bytes: 36 header bytes plus 1280 data bytes.
  // The byte rate is 22050 × 1 channel × 2 bytes = 44100, and the block align is 2.
  EXPECT_EQ(soundfixture::LE32(wav, 4), 1280u + 36u);
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(soundfixture::LE32(wav, 16), 16u);
  EXPECT_EQ(soundfixture::LE16(wav, 20), 1u);
  EXPECT_EQ(soundfixture::LE16(wav, 22), 1u);
  EXPECT_EQ(soundfixture::LE32(wav, 24), 22050u);
  EXPECT_EQ(soundfixture::LE32(wav, 28), 44100u);
  EXPECT_EQ(soundfixture::LE16(wav, 32), 2u);
  EXPECT_EQ(soundfixture::LE16(wav, 34), 16u);
  EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
  EXPECT_EQ(soundfixture::LE32(wav, 40), 1280u);
  EXPECT_EQ(wav[44], 0x00);
  EXPECT_EQ(wav[45], 0x01) << "256 little-endian";
  EXPECT_EQ(SoxInfo(path), "1 22050 640");
}

// Packets alternate left then right, and each pair yields 64 interleaved frames: packets 0 and 1
// fill samples 0..127, and packets 2 and 3 fill 128..255. Headers 0x0080 and 0xFF80 carry
// predictors 128 and -128.
TEST(SoundTagData, StereoPacketsAlternateAndInterleave) {
  Sound s;
  s.name = "Wind";
  s.channels = 2;
  s.rate = 44100u << 16;
  s.packets = {Packet(0x0080), Packet(0xFF80), Packet(0x0100), Packet(0xFF00)};
  SoundTagData data;
  ASSERT_EQ(Read(data, Body({s})), SoundBodyError::kNone);
  std::vector<int16_t> got = Samples(data.sounds[0]);
  ASSERT_EQ(got.size(), 256u);
  for (size_t k = 0; k < 64; ++k) {
    ASSERT_EQ(got[2 * k], 128) << k;
    ASSERT_EQ(got[2 * k + 1], -128) << k;
    ASSERT_EQ(got[128 + 2 * k], 256) << k;
    ASSERT_EQ(got[128 + 2 * k + 1], -256) << k;
  }
  EXPECT_EQ(data.sounds[0].sampleRate(), 44100u);
  TempFolder folder;
  std::string path = folder.file("wind.wav");
  ASSERT_EQ(ExportSoundAsWav(data.sounds[0], path.c_str()).value(), 1);
  Bytes wav = fixture::ReadFile(path);
  ASSERT_EQ(wav.size(), 44u + 512u);
  EXPECT_EQ(soundfixture::LE16(wav, 22), 2u);
  EXPECT_EQ(soundfixture::LE32(wav, 24), 44100u);
  // 44100 × 2 channels × 2 bytes is the byte rate, and 512 data bytes are 128 frames of 4 bytes.
  EXPECT_EQ(soundfixture::LE32(wav, 28), 44100u * 4);
  EXPECT_EQ(soundfixture::LE16(wav, 32), 4u) << "block align";
  EXPECT_EQ(soundfixture::LE16(wav, 44), 128u);
  EXPECT_EQ(soundfixture::LE16(wav, 46), uint16_t(-128));
  EXPECT_EQ(SoxInfo(path), "2 44100 128");
}

// The third packet has no partner, so it adds 64 slots (192 in all) that stay 0, although its
// header 0x4000 would give a predictor of 16384. got[127] is the last right sample of the first
// pair.
TEST(SoundTagData, AnOddStereoPacketIsReadButLeftSilent) {
  Sound s;
  s.channels = 2;
  s.packets = {Packet(0x0080), Packet(0x0080), Packet(0x4000)};
  SoundTagData data;
  ASSERT_EQ(Read(data, Body({s})), SoundBodyError::kNone);
  std::vector<int16_t> got = Samples(data.sounds[0]);
  ASSERT_EQ(got.size(), 192u);
  EXPECT_EQ(got[127], 128);
  for (size_t k = 128; k < 192; ++k) ASSERT_EQ(got[k], 0) << k;
}

// A head splits into a predictor, its top 9 bits (head & 0xFF80), and a step index in its low 7
// bits. Packet places nibble k in byte 2 + k/2, low nibble first.
TEST(SoundTagData, PacketsDecodeByTheImaAdpcmSteps) {
  // Worked by hand from the IMA step and index tables.
  struct Case {
    const char* what;
    uint16_t head;
    std::vector<uint8_t> nibbles;
    std::vector<int16_t> first;
  } cases[] = {
      {"zero nibbles at index 0 keep the predictor", 0x0000, {0, 0}, {0, 0}},
      {"7, 7, 15, 0 from index 0", 0x0000, {7, 7, 15, 0}, {11, 41, -22, -13}},
      {"the predictor is the header's top 9 bits", 0x1285, {0}, {4736 + 1}},
      {"a step index of 100 decodes as 88", 0x0064, {0}, {4095}},
      {"the sum is clamped to 16 bits", 0x7F80 | 88, {7}, {32767}},
      {"and below", 0x8000 | 88, {15}, {-32768}},
  };
  // Second case traced: step 7 with nibble 7 adds 0+1+3+7 = 11 and raises the index by 8. Step 16
  // adds 30, giving 41. At index 16, step 34 with nibble 15 subtracts 63, giving -22. At index 24,
  // step 73 with nibble 0 adds 9, giving -13. Third case: 0x1285 is 4736 with index 5, whose step
  // 12 >> 3 adds 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes p = Packet(c.head, c.nibbles);
    int16_t out[64];
    DecodeIma4Packet(p.data(), out, 1);
    for (size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(out[i], c.first[i]) << i;
  }
}

TEST(SoundTagData, EncodedPacketsDecodeCloseToTheirSamples) {
  // A tone that rises from silence to most of the range, across packets
  // whose step index carries on from the one before.
  std::vector<int16_t> in(64 * 8);
  for (size_t i = 0; i < in.size(); ++i)
    in[i] = int16_t(std::lround(std::sin(i * 0.09) * std::min(1.0, i / 200.0) * 26000));
  int index = 0;
  double worst = 0, sum = 0;
  for (size_t at = 0; at < in.size(); at += 64) {
    uint8_t packet[kIma4PacketBytes];
    // index is updated through the pointer, so each packet starts from the step the previous one
    // ended with instead of relearning it from 0.
    EncodeIma4Packet(&in[at], 1, &index, packet);
    int16_t out[64];
    DecodeIma4Packet(packet, out, 1);
    for (int k = 0; k < 64; ++k) {
      const double error = std::abs(double(out[k]) - in[at + k]);
      // Samples of the first two packets count toward the average but not the worst case, since
      // the step index starts at 0 and needs them to grow.
      worst = std::max(worst, at >= 128 ? error : 0.0);
      sum += error;
    }
  }
  EXPECT_GT(index, 40);               // the steps grew with the tone
  EXPECT_LT(worst, 2600.0);           // once they have, every sample stays close
  EXPECT_LT(sum / in.size(), 700.0);  // and on average closer still
  // Stereo: every second sample, the other channel untouched.
  int16_t pair[128];
  for (int k = 0; k < 128; ++k) pair[k] = int16_t(k % 2 ? -5000 : 5000);
  uint8_t left[kIma4PacketBytes];
  int leftIndex = 0;
  // Stride 2 encodes only the even samples, all 5000; had the -5000 samples between them been
  // read, the packet's end would not settle near 5000.
  EncodeIma4Packet(pair, 2, &leftIndex, left);
  int16_t out[64];
  DecodeIma4Packet(left, out, 1);
  EXPECT_NEAR(out[63], 5000, 200);
}

TEST(SoundTagData, RatesDurationsAndTheLongestName) {
  Sound a;
  a.name = std::string(25, 'n');
  // The low 16 bits are the fraction of the 16.16 rate; 0x8000 is one half.
  a.rate = (44100u << 16) | 0x8000;  // the fraction is ignored
  // 690 × 64 = 44160 samples, and 44160 / 44100 truncates to 1 second.
  a.packets = soundfixture::Flat(690, 0);  // 44160 samples: 1 s
  Sound silent;
  silent.name = "Empty";
  silent.packetCount = 0;
  SoundTagData data;
  ASSERT_EQ(Read(data, Body({a, silent})), SoundBodyError::kNone);
  EXPECT_EQ(std::string(data.names[0].name), std::string(25, 'n'));
  EXPECT_EQ(data.sounds[0].sampleRate(), 44100u);
  EXPECT_EQ(data.sounds[0].durationSeconds(), 1);
  EXPECT_EQ(data.sounds[1].durationSeconds(), 0);
  EXPECT_EQ(data.sounds[1].samples, nullptr);
  SoundRecord noRate = data.sounds[0];
  // 0xFFFF is all fraction, so the integer rate is 0.
  noRate.rate = 0x0000FFFF;
  EXPECT_EQ(noRate.durationSeconds(), -1) << "no division by a zero rate";

  TempFolder folder;
  std::string path = folder.file("empty.wav");
  const OpResult empty = ExportSoundAsWav(data.sounds[1], path.c_str());
  EXPECT_TRUE(empty.done());
  EXPECT_EQ(empty.value(), 0);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(std::filesystem::file_size(path), 0u) << "a sound without packets leaves an empty file";
}

TEST(SoundTagData, HostileBodiesAreRefusedWithTheirReason) {
  Sound ok;
  ok.name = "Ok";
  ok.packets = soundfixture::Flat(2, 0);
  // The helper copies the valid sound, applies one change and builds its body, so each case
  // differs from good in exactly that field.
  auto with = [&](auto change) {
    Sound s = ok;
    change(s);
    return Body({s});
  };
  Bytes good = Body({ok});
  Bytes truncated(good.begin(), good.end() - 1);
  struct Case {
    const char* what;
    Bytes body;
    int64_t declared;
    SoundBodyError error;
  } cases[] = {
      {"no sounds", Body({}, {}), -1, SoundBodyError::kNoSounds},
      {"body shorter than its header", Bytes(63, 0), -1, SoundBodyError::kShortBody},
      {"declared size beyond the file", good, int64_t(good.size()) + 1, SoundBodyError::kShortBody},
      {"declared size 4 GiB - 1", good, 0xFFFFFFFF, SoundBodyError::kShortBody},
      {"last packet cut", truncated, -1, SoundBodyError::kPacketsOutside},
      {"count of 2^32 - 1", Body({ok}, {0xFFFFFFFF, -1, -1}), -1, SoundBodyError::kRecordsOutside},
      {"name offset past the body", Body({ok}, {-1, 0x7FFFFFF0, -1}), -1, SoundBodyError::kRecordsOutside},
      {"sound offset past the body", Body({ok}, {-1, -1, 0xFFFFFFFF}), -1, SoundBodyError::kRecordsOutside},
      {"packet count whose bytes overflow 32 bits", with([](Sound& s) { s.packetCount = 0x7878788; }), -1,
       SoundBodyError::kPacketsOutside},
      {"packet count 2^32 - 1", with([](Sound& s) { s.packetCount = 0xFFFFFFFF; }), -1,
       SoundBodyError::kPacketsOutside},
      {"three channels", with([](Sound& s) { s.channels = 3; }), -1, SoundBodyError::kNotIma4},
      {"eight bits", with([](Sound& s) { s.bits = 8; }), -1, SoundBodyError::kNotIma4},
      {"not IMA4", with([](Sound& s) { s.flags = 0; }), -1, SoundBodyError::kNotIma4},
      {"no packets and no channel", with([](Sound& s) { s.packets.clear(); s.channels = 0; }), -1,
       SoundBodyError::kBadFormat},
  };
  // 0x7878788 × 34 = 4294967312 = 2^32 + 16, which a 32-bit product would wrap to 16, seeming to
  // fit. 63 bytes are one short of the 64-byte header. Channels 0 gives kBadFormat, where 3 gives
  // kNotIma4.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SoundTagData data;
    EXPECT_EQ(Read(data, c.body, 64, c.declared), c.error);
  }
  SoundTagData data;
  EXPECT_EQ(Read(data, good), SoundBodyError::kNone) << "the unchanged body reads";
}

// In these cases '/', '\\', '.' and a tab each become '_', an empty name becomes "_", and spaces
// and hyphens stay before ".wav" is appended.
TEST(SoundTagData, ExportNamesStayInsideTheChosenFolder) {
  struct Case {
    const char* name;
    const char* file;
  } cases[] = {
      {"Roar", "Roar.wav"},
      {"../up", "___up.wav"},
      {"a/b", "a_b.wav"},
      {"..", "__.wav"},
      {"", "_.wav"},
      {"back\\slash", "back_slash.wav"},
      {"tab\there", "tab_here.wav"},
      {"Twenty-five characters ok", "Twenty-five characters ok.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WavFileName(c.name), c.file);
  }
}

}  // namespace
