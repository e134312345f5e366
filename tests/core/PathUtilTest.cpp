/*
 * Table tests for the path helpers, each case giving an input and the exact string expected back.
 * Only '/' separates folders: a '\' stays inside a name. A leading letter followed by ':' counts
 * as a drive in GetFileName. A '.' inside a folder name is never taken as the extension. The split
 * functions write into caller strings: SplitPathBuffers overwrites every output it is given and
 * accepts nulls, while SplitPath leaves the output of an empty part as it was.
 */
#include "core/PathUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PathUtil, NormalizeFolderPathTable) {
  // Only a '/' is added, and only to a non-empty path that does not already end in one; no other
  // character is touched.
  const std::pair<std::string, std::string> cases[] = {
      // Linux names: '\\', '|', '?', '*', '<' and '>' are kept as given.
      {"/data\\a?b", "/data\\a?b/"}, {"x/", "x/"},   {"", ""},           {".", "./"},
      {"a*b<c>d|e", "a*b<c>d|e/"},       {"/abs", "/abs/"}, {"we|rd\\path/", "we|rd\\path/"},
  };
  for (const auto& [in, expected] : cases) {
    SCOPED_TRACE(in);
    // Copied because NormalizeFolderPath changes its argument in place.
    std::string p = in;
    NormalizeFolderPath(p);
    EXPECT_EQ(p, expected);
  }
}

TEST(PathUtil, GetFileNameTable) {
  struct Case {
    std::string path;
    bool strip;
    std::string expected;
  };
  // strip drops only the last extension, so "name.tar.gz" gives "name.tar". The last case, a
  // 600-character folder and a 300-character name, checks that long paths come back whole.
  const Case cases[] = {
      {"C:/x/y/name.tar.gz", true, "name.tar"},
      {"C:/x/y/name.tar.gz", false, "name.tar.gz"},
      {"C:name", false, "name"},
      {"dir.v2/file", true, "file"},  // a '.' in a folder does not count
      {"dir/a\\b.png", false, "a\\b.png"},  // '\\' is part of a name
      {"plain", true, "plain"},
      {"folder/", false, ""},
      {"", false, ""},
      {"1:name", false, "1:name"},  // only a letter makes a drive
      {std::string(600, 'd') + "/" + std::string(300, 'n') + ".png", true, std::string(300, 'n')},
  };
  for (const Case& c : cases) {
    // Only the first 40 characters are traced, to keep the long case readable.
    SCOPED_TRACE(c.path.substr(0, 40));
    // GetFileName returns a C string; wrapping it in std::string compares contents, not pointers.
    EXPECT_EQ(std::string(GetFileName(c.path.c_str(), c.strip)), c.expected);
  }
}

TEST(PathUtil, StripExtensionTable) {
  struct Case {
    std::string path;
    const char* ext;
    std::string expected;
  };
  // A given ext matches without regard to case, and its leading '.' is optional; it must equal the
  // whole tail after the last '.', so "jpg" leaves "a.png" and ".d/name" never matches across a
  // '/'. With a null ext the last extension goes whatever it is, but a '.' before a folder, as in
  // "./local/name", does not count.
  const Case cases[] = {
      {"a.PNG", ".png", "a"},          {"a.png", "jpg", "a.png"},   {"a.png", "PNG", "a"},
      {"a.tar.gz", nullptr, "a.tar"},  {"noext", nullptr, "noext"}, {"./local/name", nullptr, "./local/name"},
      {"dir.d/name", ".d/name", "dir.d/name"},  {"x.", nullptr, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + (c.ext ? c.ext : "(null)"));
    std::string p = c.path;
    StripExtension(p, c.ext);
    EXPECT_EQ(p, c.expected);
  }
}

TEST(PathUtil, SplitPathBuffersTable) {
  struct Case {
    std::string path, folder, name, ext;
  };
  // The folder keeps its trailing '/', the extension keeps its '.', and only the last extension is
  // split off ("file.tar" and ".gz"). "dir\file.gz" has no folder because '\' is not a separator.
  const Case cases[] = {
      {"dir/sub/file.png", "dir/sub/", "file", ".png"},
      {"file", "", "file", ""},
      {"d\\r/file.tar.gz", "d\\r/", "file.tar", ".gz"},
      {"dir\\file.gz", "", "dir\\file", ".gz"},
      {"dir/", "dir/", "", ""},
      {".cfg", "", ".cfg", ".cfg"},
      {"dir/.cfg", "dir/", "", ".cfg"},
      {"a.b/c", "a.b/", "c", ""},
      {"", "", "", ""},
      {std::string(400, 'f') + "/" + std::string(300, 'n') + ".e", std::string(400, 'f') + "/", std::string(300, 'n'),
       ".e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 40));
    // Each output starts as "x", so an empty expected part shows that SplitPathBuffers overwrote
    // it, unlike SplitPath below.
    std::string f = "x", n = "x", e = "x";
    SplitPathBuffers(c.path, &f, &n, &e);
    EXPECT_EQ(f, c.folder);
    EXPECT_EQ(n, c.name);
    EXPECT_EQ(e, c.ext);
    SplitPathBuffers(c.path, nullptr, nullptr, nullptr);  // every output may be left out
  }
}

TEST(PathUtil, SplitPathLeavesOutputsOfEmptyPartsUnchanged) {
  std::string f = "F", n = "N", e = "E";
  SplitPath("dir/sub/file.png", &f, &n, &e);
  EXPECT_EQ(f, "dir/sub/");
  EXPECT_EQ(n, "file");
  EXPECT_EQ(e, ".png");
  f = "F", n = "N", e = "E";
  // "file" has no folder and no extension, so f and e must keep "F" and "E".
  SplitPath("file", &f, &n, &e);
  EXPECT_EQ(f, "F");
  EXPECT_EQ(n, "file");
  EXPECT_EQ(e, "E");
}

TEST(PathUtil, SplitPathPairTable) {
  struct Case {
    std::string path;
    int mode;
    std::string first, second;
  };
  // Mode 0 splits after the folder and mode 1 before the extension; the mode-2 case shows that
  // another mode writes neither output.
  const Case cases[] = {
      {"dir/file.png", 0, "dir/", "file.png"}, {"dir/file.png", 1, "dir/file", ".png"},
      {"file", 0, "", "file"},                 {"file", 1, "file", ""},
      {".cfg", 0, "", ".cfg"},                 {".cfg", 1, "", ".cfg"},
      {"dir/file.png", 2, "keep", "keep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " mode " + std::to_string(c.mode));
    std::string a = "keep", b = "keep";
    SplitPathPair(c.path, c.mode, &a, &b);
    EXPECT_EQ(a, c.first);
    EXPECT_EQ(b, c.second);
  }
}

TEST(PathUtil, AppendIfAbsentTable) {
  // The suffix counts only when the string ends in it with the same case. "SHOT.PNG" still gets
  // ".png", and ".png" inside "shot.png.bak" or at the start of ".pngs" does not count.
  const std::pair<std::string, std::string> cases[] = {
      {"shot", "shot.png"},
      {"shot.png.bak", "shot.png.bak"},
      {"x.pngs", "x.pngs"},
      {"SHOT.PNG", "SHOT.PNG.png"},
  };
  for (const auto& [in, expected] : cases) {
    SCOPED_TRACE(in);
    std::string s = in;
    AppendIfAbsent(s, ".png");
    EXPECT_EQ(s, expected);
  }
}

}  // namespace
