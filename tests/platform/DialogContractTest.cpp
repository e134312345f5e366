/*
 * Checks the plain rules behind file dialogs, without showing any: the entry list a dialog offers,
 * how a stored filter index is kept or reset, the extension added to a saved name, the order of
 * several chosen files, and how folder paths are finished and split. Most tests share
 * kImageFilterList, three filters, so an open dialog's extra "Any" entry sits at index 3 and a
 * save dialog has none. Each function is fed literal inputs and compared with literal results.
 */
#include "platform/DialogContract.h"

#include <gtest/gtest.h>

namespace {

const DialogFilterList kImageFilterList = {
    {"Bitmap Image", "*.bmp"}, {"PNG Image", "*.png"}, {"TIFF Image", "*.tiff"}};

// The extra entry's pattern is every filter's pattern joined by ';' in filter order.
TEST(DialogEntries, OpenDialogWithSeveralFiltersAddsAnyWithEveryPattern) {
  DialogFilterList e = DialogEntries(&kImageFilterList, DialogStyle::kOpen);
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].description, "Bitmap Image");
  EXPECT_EQ(e[2].description, "TIFF Image");
  EXPECT_EQ(e[3].description, "Any");
  EXPECT_EQ(e[3].pattern, "*.bmp;*.png;*.tiff");
}

TEST(DialogEntries, SaveDialogHasNoAnyEntry) {
  DialogFilterList e = DialogEntries(&kImageFilterList, DialogStyle::kSave);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[2].description, "TIFF Image");
}

// A single filter gets no combined entry; an empty list and a null list both give one "All Files"
// entry with "*.*".
TEST(DialogEntries, OneFilterGetsNoAnyAndNoFiltersGiveAllFiles) {
  DialogFilterList one = {{"WAV Sound", "*.wav"}};
  EXPECT_EQ(DialogEntries(&one, DialogStyle::kOpen).size(), 1u);
  const DialogFilterList none;
  for (const DialogFilterList* f : {&none, static_cast<const DialogFilterList*>(nullptr)}) {
    DialogFilterList e = DialogEntries(f, DialogStyle::kOpen);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].description, "All Files");
    EXPECT_EQ(e[0].pattern, "*.*");
  }
}

// An index is kept only when it names an entry the dialog style offers; anything else, or no index
// at all, becomes 0.
TEST(EffectiveFilterIndex, FollowsTheOpenAndSaveRules) {
  struct Case {
    const char* name;
    const DialogFilterList* filters;
    int index;  // -100: no index given
    DialogStyle style;
    int expected;
  };
  DialogFilterList none;
  const Case cases[] = {
      {"open, stored index 3 selects Any", &kImageFilterList, 3, DialogStyle::kOpen, 3},
      {"save, stored index 3 falls back to 0", &kImageFilterList, 3, DialogStyle::kSave, 0},
      {"save, index 2 kept", &kImageFilterList, 2, DialogStyle::kSave, 2},
      {"open, index 4 past Any", &kImageFilterList, 4, DialogStyle::kOpen, 0},
      {"negative index", &kImageFilterList, -1, DialogStyle::kOpen, 0},
      {"no index given", &kImageFilterList, -100, DialogStyle::kOpen, 0},
      {"no filters", &none, 1, DialogStyle::kOpen, 0},
      {"null filters", nullptr, 1, DialogStyle::kOpen, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The -100 sentinel becomes a null pointer, the form in which "no index given" is passed.
    const int* idx = c.index == -100 ? nullptr : &c.index;
    EXPECT_EQ(EffectiveFilterIndex(c.filters, idx, c.style), c.expected);
  }
}

// The check is case-sensitive: "SHOT.PNG" still gains ".png", while "shot.png.bak" is left alone;
// index 3 is the Any entry, whose empty extension appends nothing.
TEST(SaveResultPath, AppendsTheChosenExtensionUnlessTheNameHoldsIt) {
  struct Case {
    const char* chosen;
    int index;
    const char* expected;
  } const cases[] = {
      {"shot", 1, "shot.png"},
      {"shot.png", 1, "shot.png"},
      {"shot.png.bak", 1, "shot.png.bak"},
      {"SHOT.PNG", 1, "SHOT.PNG.png"},
      {"/img\\x/shot", 0, "/img\\x/shot.bmp"},  // a '\\' is kept: an ordinary character
      {"shot", 3, "shot"},  // not a filter (Any): nothing appended
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    EXPECT_EQ(SaveResultPath(c.chosen, &kImageFilterList, c.index), c.expected);
  }
}

// Digit runs compare as numbers (b9 before b10) and letter case is ignored (IMG1, Img2, img10).
TEST(SortedResultPaths, SeveralFilesComeBackAsChosenInNaturalOrder) {
  EXPECT_EQ(SortedResultPaths({"/i\\g/b10.png", "/i\\g/b9.png", "/i\\g/a.png"}),
            (std::vector<std::string>{"/i\\g/a.png", "/i\\g/b9.png", "/i\\g/b10.png"}));
  EXPECT_EQ(SortedResultPaths({"/x/Img2", "/x/img10", "/x/IMG1"}),
            (std::vector<std::string>{"/x/IMG1", "/x/Img2", "/x/img10"}));
}

// A slash is added only when missing, and an empty path stays empty rather than becoming "/".
TEST(FolderResultPath, IsTheChosenFolderEndingInASlash) {
  EXPECT_EQ(FolderResultPath("/home/me/data"), "/home/me/data/");
  EXPECT_EQ(FolderResultPath("/home/me/data/"), "/home/me/data/");
  // Linux names: every character but '/' is the user's own.
  EXPECT_EQ(FolderResultPath("/data/a\\b|c?d*e<f>g"), "/data/a\\b|c?d*e<f>g/");
  EXPECT_EQ(FolderResultPath(""), "");
}

TEST(SplitDialogPath, SeparatesFolderAndName) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  } const cases[] = {
      {"/tmp/x/shot.png", "/tmp/x/", "shot.png"},
      {"/img/a\\b.bmp", "/img/", "a\\b.bmp"},
      {"shot.png", "", "shot.png"},
      {"/tmp/x/", "/tmp/x/", ""},
      {"", "", ""},
  };
  // Both outputs start as "?" so each case proves the function writes folder and name, even when
  // they come out empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string folder = "?", name = "?";
    SplitDialogPath(c.path, &folder, &name);
    EXPECT_EQ(folder, c.folder);
    EXPECT_EQ(name, c.name);
  }
}

// Index 3 is Any, not a filter, and a null list has no filters, so both give an empty extension.
TEST(FilterExtension, IsThePatternWithoutItsFirstCharacter) {
  EXPECT_EQ(FilterExtension(&kImageFilterList, 1), ".png");
  EXPECT_EQ(FilterExtension(&kImageFilterList, 3), "");
  EXPECT_EQ(FilterExtension(nullptr, 0), "");
}

}  // namespace
