// Benchmark of the detail-texture codec against zlib on the same pixels:
// decode against inflate, encode against deflate at level 6, on 1024 x 1024
// textures made here (plasma, smooth waves, a gradient, a radial ramp, a
// detail-like pattern; each in grey and in colour) and on RGB noise, which
// zlib stores and only copies. Runs alternate between the two sides and each
// line prints min / median / max in milliseconds and the ratio of the
// medians (codec over zlib), so only ratios from one run are compared.
// Times are the thread's processor time.
// Not a test: it prints figures.   bench_detail [runs] [only textures whose name holds this]
#include <time.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "terrain/DetailImage.h"

namespace {

constexpr int kSide = 1024;

struct Texture {
  std::string name;
  std::vector<uint8_t> rgb;
};

uint8_t Clamp(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }

// Diamond-square height field in 0..1, side kSide (a power of two), wrapped.
std::vector<double> Plasma(uint32_t seed, double roughness) {
  const int n = kSide;
  std::vector<double> h(static_cast<size_t>(n) * n, 0.0);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  auto at = [&](int x, int y) -> double& { return h[static_cast<size_t>((y + n) % n) * n + (x + n) % n]; };
  double scale = 1.0;
  for (int step = n; step > 1; step /= 2) {
    const int half = step / 2;
    for (int y = 0; y < n; y += step)
      for (int x = 0; x < n; x += step)
        at(x + half, y + half) =
            (at(x, y) + at(x + step, y) + at(x, y + step) + at(x + step, y + step)) / 4 + u(rng) * scale;
    for (int y = 0; y < n; y += half)
      for (int x = (y / half) % 2 == 0 ? half : 0; x < n; x += step)
        at(x, y) = (at(x - half, y) + at(x + half, y) + at(x, y - half) + at(x, y + half)) / 4 + u(rng) * scale;
    scale *= roughness;
  }
  const auto [lo, hi] = std::minmax_element(h.begin(), h.end());
  const double low = *lo, range = std::max(1e-9, *hi - *lo);
  for (double& v : h) v = (v - low) / range;
  return h;
}

using Field = std::function<double(int x, int y, int channel)>;

Texture Make(const std::string& name, bool colour, const Field& f) {
  Texture t{name + (colour ? " colour" : " grey"), std::vector<uint8_t>(size_t(kSide) * kSide * 3)};
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      for (int c = 0; c < 3; ++c)
        t.rgb[(size_t(y) * kSide + x) * 3 + c] = Clamp(f(x, y, colour ? c : 0));
  return t;
}

std::vector<Texture> Textures() {
  std::vector<Texture> out;
  const std::vector<double> plasma[3] = {Plasma(1, 0.55), Plasma(2, 0.55), Plasma(3, 0.55)};
  const std::vector<double> fine = Plasma(4, 0.8);
  std::mt19937 rng(5);
  std::vector<double> grain(size_t(kSide) * kSide);
  for (double& g : grain) g = std::uniform_real_distribution<double>(-1.0, 1.0)(rng);
  const double tints[3] = {1.0, 0.8, 0.55};
  for (bool colour : {false, true}) {
    out.push_back(Make("plasma", colour, [&](int x, int y, int c) {
      return 255.0 * plasma[c][size_t(y) * kSide + x];
    }));
    out.push_back(Make("smooth", colour, [&](int x, int y, int c) {
      return 128 + 60 * std::sin(x / (40.0 + 7 * c)) + 60 * std::cos(y / (55.0 - 5 * c));
    }));
    out.push_back(Make("gradient", colour, [&](int x, int y, int c) {
      return (x + (c + 1) * y) * 255.0 / (kSide * (c + 2));
    }));
    out.push_back(Make("radial", colour, [&](int x, int y, int c) {
      const double dx = x - kSide / 2.0, dy = y - kSide / 2.0;
      return 255.0 - std::sqrt(dx * dx + dy * dy) * (0.3 + 0.05 * c);
    }));
    // A ground texture: mid-grey stones of fractal shape with fine grain.
    out.push_back(Make("detail-like", colour, [&](int x, int y, int c) {
      const size_t i = size_t(y) * kSide + x;
      return (90 + 80 * fine[i] + 6 * grain[i]) * tints[c];
    }));
  }
  Texture noise{"rgb noise", std::vector<uint8_t>(size_t(kSide) * kSide * 3)};
  for (uint8_t& b : noise.rgb) b = static_cast<uint8_t>(rng());
  out.push_back(std::move(noise));
  return out;
}

struct Stats {
  double min, median, max;
};

Stats Summarise(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms.front(), ms[ms.size() / 2], ms.back()};
}

// The processor time of this thread, so that other work on the machine
// (which stretches wall time unevenly) does not weigh on the ratios.
double ThreadMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Time(const std::function<void()>& work) {
  const double start = ThreadMilliseconds();
  work();
  return ThreadMilliseconds() - start;
}

// Alternates a and b, `runs` times each; prints both and the median ratio.
void Compare(const char* what, const std::string& texture, int runs, const std::function<void()>& a,
             const std::function<void()>& b) {
  std::vector<double> ta, tb;
  for (int i = 0; i < runs; ++i) {
    ta.push_back(Time(a));
    tb.push_back(Time(b));
  }
  const Stats sa = Summarise(ta), sb = Summarise(tb);
  std::printf("%-7s %-20s codec %7.2f / %7.2f / %7.2f   zlib %7.2f / %7.2f / %7.2f   ratio %5.2fx\n", what,
              texture.c_str(), sa.min, sa.median, sa.max, sb.min, sb.median, sb.max, sa.median / sb.median);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
  std::printf("detail-texture codec against zlib level 6, %d x %d, %d runs each: min / median / max ms\n", kSide,
              kSide, runs);
  const std::string only = argc > 2 ? argv[2] : "";
  for (const Texture& t : Textures()) {
    if (t.name.find(only) == std::string::npos) continue;
    std::vector<uint32_t> words;
    int length = 0;
    if (!EncodeDetailImage(t.rgb.data(), kSide, kSide, &words, &length)) return 1;
    const uLong raw = static_cast<uLong>(t.rgb.size());
    std::vector<Bytef> packed(compressBound(raw));
    uLongf packedSize = packed.size();
    if (compress2(packed.data(), &packedSize, t.rgb.data(), raw, 6) != Z_OK) return 1;
    std::printf("%-20s codec %8d bytes, zlib %8lu bytes\n", t.name.c_str(), length + 4,
                static_cast<unsigned long>(packedSize));

    std::vector<uint8_t> decoded, inflated(raw);
    int w = 0, h = 0;
    if (!DecodeDetailImage(&decoded, &w, &h, words.data(), size_t(length) / 4) || decoded != t.rgb) {
      std::fprintf(stderr, "%s does not round-trip\n", t.name.c_str());
      return 2;
    }
    Compare("decode", t.name, runs,
            [&] {
              if (!DecodeDetailImage(&decoded, &w, &h, words.data(), size_t(length) / 4)) std::exit(2);
            },
            [&] {
              uLongf size = raw;
              if (uncompress(inflated.data(), &size, packed.data(), packedSize) != Z_OK) std::exit(2);
            });
    Compare("encode", t.name, runs,
            [&] {
              std::vector<uint32_t> out;
              int n = 0;
              EncodeDetailImage(t.rgb.data(), kSide, kSide, &out, &n);
            },
            [&] {
              uLongf size = packed.size();
              compress2(packed.data(), &size, t.rgb.data(), raw, 6);
            });
  }
  return 0;
}
