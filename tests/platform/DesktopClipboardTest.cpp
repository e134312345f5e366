// The desktop clipboard under the virtual X server, checked against another
// program: xclip reads what we copied and offers what we paste, and
// ImageMagick makes and reads the picture files it carries. Skipped where
// there is no display, no xclip or the null backend is built.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Clipboard.h"
#include "platform/Platform.h"
#include "tests/platform/DesktopPeer.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Pixels that no conversion can get right by accident: every byte differs.
std::vector<uint8_t> TestPicture(int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 3);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 37 + 11);
  return px;
}

class DesktopClipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    if (std::strcmp(OsBackendName(), "glfw") != 0) GTEST_SKIP() << "null backend";
    if (!HaveTool("xclip") || !HaveTool("convert")) GTEST_SKIP() << "xclip or ImageMagick is not installed";
    OsUseMemoryClipboard(false);
    dir_ = ::testing::TempDir() + "varn_clip_" + std::to_string(getpid()) + "_";
  }
  void TearDown() override {
    for (pid_t p : peers_) EndPeer(p);
    for (const std::string& f : files_) std::remove(f.c_str());
  }
  std::string File(const std::string& name) {
    files_.push_back(dir_ + name);
    return dir_ + name;
  }
  // Offers a file on the clipboard through xclip, which serves it until the
  // test ends. We hold the clipboard (with text) before, so the caller can
  // wait until what it reads is no longer ours.
  void Offer(const std::string& type, const std::string& file) {
    ASSERT_EQ(OsSetClipboardText(kOurs), 1);
    pid_t p = StartPeer("exec xclip -quiet -selection clipboard -t " + type + " -i '" + file + "' 2>/dev/null");
    ASSERT_GT(p, 0);
    peers_.push_back(p);
  }
  // Tries the read until it succeeds, for at most 60 seconds (generous, for
  // a busy machine; a passing test never waits it out).
  template <class Read>
  static bool Eventually(Read read) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      if (read()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      OsPollEvents();
      usleep(100000);
    }
  }
  static constexpr const char* kOurs = "held by the test";
  std::vector<pid_t> peers_;
  std::string dir_;
  std::vector<std::string> files_;
};

TEST_F(DesktopClipboard, TextCopiedHereIsPastedByAnotherProgram) {
  // 0x8E is e acute and 0xA5 the bullet in the game character set.
  ASSERT_EQ(OsSetClipboardText("Caf\x8E \xA5 Varn"), 1);
  PeerResult r = RunPeer("xclip -selection clipboard -o -t UTF8_STRING");
  ASSERT_TRUE(r.finished) << "xclip got no answer from us";
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Caf\xC3\xA9 \xE2\x80\xA2 Varn");
}

TEST_F(DesktopClipboard, TextCopiedElsewhereIsPastedHere) {
  std::string file = File("text.txt");
  std::ofstream(file, std::ios::binary) << "Caf\xC3\xA9 \xE2\x80\xA2 from xclip";
  Offer("UTF8_STRING", file);
  std::string got;
  ASSERT_TRUE(Eventually([&] { return OsGetClipboardText(&got) == 1 && got != kOurs; }));
  EXPECT_EQ(got, "Caf\x8E \xA5 from xclip");
  // The clipboard holds no picture meanwhile.
  uint8_t* rgb = nullptr;
  int w = 0, h = 0;
  EXPECT_EQ(OsGetClipboardImage(&rgb, &w, &h), 0);
  EXPECT_EQ(rgb, nullptr);
}

TEST_F(DesktopClipboard, PictureCopiedHereIsPastedByAnotherProgramAsPngAndBmp) {
  const int w = 5, h = 3;
  const std::vector<uint8_t> px = TestPicture(w, h);
  ASSERT_EQ(OsSetClipboardImage(px.data(), w, h), 1);
  PeerResult targets = RunPeer("xclip -selection clipboard -o -t TARGETS");
  ASSERT_TRUE(targets.finished);
  EXPECT_NE(targets.out.find("image/png"), std::string::npos) << targets.out;
  EXPECT_NE(targets.out.find("image/bmp"), std::string::npos) << targets.out;
  for (const char* type : {"png", "bmp"}) {
    SCOPED_TRACE(type);
    std::string image = File(std::string("out.") + type), raw = File(std::string("out_") + type + ".rgb");
    PeerResult r = RunPeer(std::string("xclip -selection clipboard -o -t image/") + type + " > '" + image + "'");
    ASSERT_TRUE(r.finished) << "xclip got no answer from us";
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(std::system(("timeout 20 convert '" + image + "' -depth 8 'rgb:" + raw + "'").c_str()), 0);
    std::string back = ReadFile(raw);
    EXPECT_EQ(back, std::string(px.begin(), px.end()));
  }
}

TEST_F(DesktopClipboard, PictureCopiedElsewhereIsPastedHere) {
  const int w = 7, h = 2;
  const std::vector<uint8_t> px = TestPicture(w, h);
  std::string raw = File("in.rgb");
  WriteFile(raw, px);
  struct Case {
    const char* type;
    const char* format;  // ImageMagick's output format
  } const cases[] = {{"image/png", "png24"}, {"image/bmp", "bmp3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::string image = File(std::string("in.") + c.format);
    ASSERT_EQ(std::system(("timeout 20 convert -size 7x2 -depth 8 'rgb:" + raw + "' '" + c.format + ":" + image + "'")
                              .c_str()),
              0);
    Offer(c.type, image);
    uint8_t* rgb = nullptr;
    int gw = 0, gh = 0;
    ASSERT_TRUE(Eventually([&] { return OsGetClipboardImage(&rgb, &gw, &gh) == 1; }));
    std::vector<uint8_t> got(rgb, rgb + static_cast<size_t>(gw) * gh * 3);
    std::free(rgb);
    EXPECT_EQ(gw, w);
    EXPECT_EQ(gh, h);
    EXPECT_EQ(got, px);
  }
}

TEST_F(DesktopClipboard, PictureWithAlphaLosesOnlyItsAlpha) {
  const std::vector<uint8_t> rgba = {200, 10, 20, 128, 30, 40, 250, 64};
  std::string raw = File("alpha.rgba"), image = File("alpha.png");
  WriteFile(raw, rgba);
  ASSERT_EQ(std::system(("timeout 20 convert -size 2x1 -depth 8 'rgba:" + raw + "' 'png32:" + image + "'").c_str()), 0);
  Offer("image/png", image);
  uint8_t* rgb = nullptr;
  int w = 0, h = 0;
  ASSERT_TRUE(Eventually([&] { return OsGetClipboardImage(&rgb, &w, &h) == 1; }));
  std::vector<uint8_t> got(rgb, rgb + static_cast<size_t>(w) * h * 3);
  std::free(rgb);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(got, (std::vector<uint8_t>{200, 10, 20, 30, 40, 250}));
}

TEST_F(DesktopClipboard, AnOwnerThatNeverAnswersIsGivenUpOn) {
  std::string file = File("stuck.txt");
  std::ofstream(file) << "stuck";
  Offer("UTF8_STRING", file);
  std::string got;
  ASSERT_TRUE(Eventually([&] { return OsGetClipboardText(&got) == 1 && got == "stuck"; }));
  kill(-peers_.back(), SIGSTOP);
  // The stopped owner never answers: the read returns, having given up.
  got = "kept";
  EXPECT_EQ(OsGetClipboardText(&got), 0);
  EXPECT_EQ(got, "kept");
  EndPeer(peers_.back());
  peers_.pop_back();
  // The clipboard works again once someone else owns it.
  ASSERT_EQ(OsSetClipboardText("again"), 1);
  ASSERT_EQ(OsGetClipboardText(&got), 1);
  EXPECT_EQ(got, "again");
}

}  // namespace
