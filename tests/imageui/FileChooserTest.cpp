/*
 * Tests the file chooser: the table of file kinds, the remembered-folder helpers, and the folder,
 * open, save and color-table dialogs. The fixture gets a fresh temporary tree, clears the global
 * preference store and installs a message-box hook that records each box and answers button 0. A
 * test calls answer() before its dialogs; each line of the script answers the next dialog in
 * order. Results are checked through the returned records, the last dialog title, the stored
 * preferences and the recorded boxes.
 */
#include "imageui/FileChooser.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../core/TempTree.h"
#include "TestImages.h"
#include "core/Prefs.h"
#include "images/ColorTableFile.h"
#include "platform/NativeDialogs.h"
#include "toolkit/MessageBoxWindow.h"

namespace {

// The smallest file the probe takes for a WAV sound.
const std::string kWav = std::string("RIFF\x04\0\0\0WAVE", 12);

// Answers the dialogs from a script of our own and records every message box.
class FileChooserTest : public TempTree {
 protected:
  // Clearing the store keeps preferences written by one test from steering the next test's
  // dialogs.
  void SetUp() override {
    TempTree::SetUp();
    GlobalPrefStore().clear();
    SetMessageBoxAnswerHook([this](const MessageBoxRequest& r) {
      boxes.push_back(r);
      return 0;
    });
  }
  // The hook captures this, so it is removed before the fixture goes away; the variable is unset
  // so a later test is not driven by a stale script.
  void TearDown() override {
    SetMessageBoxAnswerHook(nullptr);
    unsetenv("VARN_DIALOGS");
    GlobalPrefStore().clear();
    TempTree::TearDown();
  }
  // The dialogs that follow answer with these lines, in order.
  void answer(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    file("script.txt", text);
    setenv("VARN_DIALOGS", ("script:" + path("script.txt")).c_str(), 1);
    OsResetDialogScript();
  }
  // "(absent)" survives only when GetPrefString leaves the output untouched for a missing key,
  // which is how a test tells an unset key from an empty one.
  static std::string prefString(const char* key) {
    std::string s = "(absent)";
    GetPrefString(key, &s);
    return s;
  }
  // -999 plays the same role for integer keys.
  static int prefInt(const char* key) {
    int32_t v = -999;
    GetPrefInt(key, &v);
    return v;
  }
  std::vector<MessageBoxRequest> boxes;
};

// Kinds 1, 6 and -1 have no entry. A row without a folder-format key expects all three format keys
// to be null.
TEST(FileKindTable, RowsHoldTheirTitlesKeysAndFilters) {
  struct Row {
    int kind;
    const char *save, *open, *openMany, *folder, *savePath, *folderFormat;
    std::vector<std::string> filters;  // "description|pattern"
  } rows[] = {
      {0, "Save File As", "Open File", "Open Multiple Files", "Choose Folder", "LastSavePath", nullptr,
       {"All files|*.*"}},
      {5, "Save Image As", "Open Image", "Open Multiple Images", "Choose Image Folder", "LastImageSavePath",
       "LastImageFolderFormat", {"Bitmap Image|*.bmp", "PNG Image|*.png", "TIFF Image|*.tiff"}},
      {4, "Save Model As", "Open Model", "Open Multiple Models", "Choose Model Folder", "LastModelSavePath",
       "LastModelFolderFormat", {"LightWave Object|*.lwo", "3D Metafile|*.3dmf"}},
      {3, "Save Sound As", "Open Sound", "Open Multiple Sounds", "Choose Sound Folder", "LastSoundSavePath",
       "LastSoundFolderFormat", {"WAV Sound|*.wav"}},
      {2, "Save Archive As", "Open Archive", "Open Multiple Archives", "Choose Archive Folder",
       "LastArchiveSavePath", nullptr, {}},
  };
  for (int pass = 0; pass < 2; ++pass) {  // the second lookup adds no filters
    for (const Row& r : rows) {
      SCOPED_TRACE(r.kind);
      FileKindEntry* e = GetFileKindEntry(r.kind);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->kind, static_cast<uint32_t>(r.kind));
      EXPECT_STREQ(e->saveTitle, r.save);
      EXPECT_STREQ(e->openTitle, r.open);
      EXPECT_STREQ(e->openMultipleTitle, r.openMany);
      EXPECT_STREQ(e->chooseFolderTitle, r.folder);
      EXPECT_STREQ(e->lastSavePathKey, r.savePath);
      if (r.folderFormat) {
        EXPECT_STREQ(e->lastFolderFormatKey, r.folderFormat);
        EXPECT_NE(e->lastOpenFormatKey, nullptr);
        EXPECT_NE(e->lastSaveFormatKey, nullptr);
      } else {
        EXPECT_EQ(e->lastFolderFormatKey, nullptr);
        EXPECT_EQ(e->lastOpenFormatKey, nullptr);
        EXPECT_EQ(e->lastSaveFormatKey, nullptr);
      }
      std::vector<std::string> got;
      for (const FileFilter& f : e->filters) got.push_back(f.description + "|" + f.pattern);
      EXPECT_EQ(got, r.filters);
    }
  }
  EXPECT_STREQ(GetFileKindEntry(5)->lastOpenPathKey, "LastImageOpenPath");
  EXPECT_STREQ(GetFileKindEntry(3)->lastFolderPathKey, "LastSoundFolderPath");
  EXPECT_EQ(GetFileKindEntry(1), nullptr);
  EXPECT_EQ(GetFileKindEntry(6), nullptr);
  EXPECT_EQ(GetFileKindEntry(-1), nullptr);
}

// A bare name gets the remembered folder put in front, and an empty path becomes that folder. A
// path that already has a folder, or a missing preference, leaves it as it is; a null key never
// changes the path.
TEST_F(FileChooserTest, RememberedFolderIsUsedOnlyForABareName) {
  struct Case {
    const char* path;
    const char* remembered;  // null: no preference
    const char* expect;
  } cases[] = {
      {"shot.png", "C:/out/", "C:/out/shot.png"},
      {"D:/x/shot.png", "C:/out/", "D:/x/shot.png"},
      {"shot.png", nullptr, "shot.png"},
      {"", "/data/", "/data/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    GlobalPrefStore().clear();
    if (c.remembered) SetPrefString("Key", c.remembered);
    std::string p = c.path;
    ApplyRememberedFolder(p, "Key");
    EXPECT_EQ(p, c.expect);
    p = c.path;
    ApplyRememberedFolder(p, nullptr);
    EXPECT_EQ(p, c.path);
  }
  // The stored folder keeps its trailing slash, a bare name stores the empty string, and a null
  // key writes nothing, so the earlier "" stays.
  RememberFolder("/a/b/c.wav", "Key");
  EXPECT_EQ(prefString("Key"), "/a/b/");
  RememberFolder("c.wav", "Key");
  EXPECT_EQ(prefString("Key"), "");
  RememberFolder("/a/b/c.wav", nullptr);
  EXPECT_EQ(prefString("Key"), "");
}

// A null title takes the kind's folder title. The chosen folder comes back with a trailing slash,
// and the same string is stored under the kind's folder key.
TEST_F(FileChooserTest, FolderChooserTakesTheKindsTitleAndRemembersTheFolder) {
  answer({root + "sounds", "cancel"});
  std::string folder = "start";
  ASSERT_TRUE(ChooseFolder(nullptr, &folder, nullptr, 3, nullptr));
  EXPECT_EQ(OsLastFileDialogTitle(), "Choose Sound Folder");
  EXPECT_EQ(folder, root + "sounds/");
  EXPECT_EQ(prefString("LastSoundFolderPath"), root + "sounds/");

  // The second script line, "cancel", makes the call return false.
  folder = "other";
  EXPECT_FALSE(ChooseFolder("Pick", &folder, nullptr, 3, nullptr));
  EXPECT_EQ(OsLastFileDialogTitle(), "Pick");
  EXPECT_EQ(prefString("LastSoundFolderPath"), root + "sounds/") << "a cancel stores nothing";
}

// The stored index is taken modulo the filter count, so 5 mod 3 gives 2 (TIFF), whose value is 8.
TEST_F(FileChooserTest, TargetFormatStartsAtTheRememberedIndexAndReturnsTheChosenFormat) {
  SetPrefInt("LastImageFolderFormat", 5);  // 5 mod 3 filters: TIFF
  OptionGroupList mine;
  mine.add("Mode:", 0, "A", 10, "B", 20, nullptr);
  // The first answer names only a folder, so the preselection stands. The second sets both option
  // groups to index 1, giving PNG (7) and "B" (20).
  answer({root + "out", root + "out\toption0=1\toption1=1", "cancel"});

  int format = -1;
  std::string folder;
  ASSERT_TRUE(ChooseFolder(nullptr, &folder, &format, 5, &mine));
  EXPECT_EQ(format, 8) << "untouched, the preselected TIFF choice stands";
  EXPECT_EQ(prefInt("LastImageFolderFormat"), 2);

  // After the first call wrote index 2, the index is set back to 5 so the second call starts from
  // TIFF again.
  SetPrefInt("LastImageFolderFormat", 5);
  ASSERT_TRUE(ChooseFolder(nullptr, &folder, &format, 5, &mine));
  EXPECT_EQ(format, 7) << "PNG Image (*.png)";
  EXPECT_EQ(prefInt("LastImageFolderFormat"), 1);
  ASSERT_EQ(mine.length, 1u) << "the caller's list comes back without the inserted group";
  EXPECT_EQ(mine[0].label, "Mode:");
  EXPECT_EQ(mine.selectedValue(0), 20) << "and with its read-back choice";

  // Cancelled: the format of the preselected choice, and no preference written.
  format = -1;
  // With the script spent, the call is cancelled; the stored index 1 still preselects PNG, so the
  // format comes back 7.
  ASSERT_FALSE(ChooseFolder(nullptr, &folder, &format, 5, nullptr));
  EXPECT_EQ(format, 7);
  EXPECT_EQ(prefInt("LastImageFolderFormat"), 1);
  EXPECT_EQ(prefString("LastImageFolderPath"), root + "out/");
}

// Each name joins the filter's description and its pattern in parentheses. Both the default and
// the selected index take the index passed in.
TEST(TargetFormatGroup, OneChoicePerFilterNamedAndValuedByIt) {
  OptionGroup g;
  BuildTargetFormatGroup(GetFileKindEntry(5), 2, &g);
  EXPECT_EQ(g.label, "Target Format:");
  EXPECT_EQ(g.defaultIndex, 2);
  EXPECT_EQ(g.selectedIndex, 2);
  std::vector<std::string> names;
  std::vector<int> values;
  for (const NamedValue& v : g.choices) {
    names.push_back(v.name);
    values.push_back(v.value);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Bitmap Image (*.bmp)", "PNG Image (*.png)", "TIFF Image (*.tiff)"}));
  EXPECT_EQ(values, (std::vector<int>{6, 7, 8}));

  OptionGroup m;
  BuildTargetFormatGroup(GetFileKindEntry(4), 0, &m);
  ASSERT_EQ(m.choices.length, 2u);
  EXPECT_EQ(m.choices[0].name, "LightWave Object (*.lwo)");
  EXPECT_EQ(m.choices[0].value, 4);
  EXPECT_EQ(m.choices[1].name, "3D Metafile (*.3dmf)");
  EXPECT_EQ(m.choices[1].value, 0) << "no extension row names 3DMF";
}

// Kind 2 has no filters, so the stored index 3 has nothing to be reduced by; the test expects
// format 0.
TEST_F(FileChooserTest, FolderOfAKindWithoutFiltersNeverDividesByZero) {
  SetPrefInt("LastArchiveFolderFormat", 3);
  answer({root + "a"});
  int format = -1;
  std::string folder;
  ASSERT_TRUE(ChooseFolder(nullptr, &folder, &format, 2, nullptr));
  EXPECT_EQ(format, 0);
  // Kind 9 is not in the table, so the call fails.
  EXPECT_FALSE(ChooseFolder(nullptr, &folder, &format, 9, nullptr)) << "no such kind";
}

// The "filter=0" field picks filter index 0, which is stored as the open format. The record's
// format comes from probing the file's bytes, not from the filter.
TEST_F(FileChooserTest, OpenProbesTheChosenFileAndRemembersFolderAndFilter) {
  folder("snd");
  file("snd/a.wav", kWav);
  answer({root + "snd/a.wav\tfilter=0"});
  DiskFile out("a.wav");
  ASSERT_TRUE(ChooseFileToOpen(nullptr, &out, 3, nullptr));
  EXPECT_EQ(OsLastFileDialogTitle(), "Open Sound");
  EXPECT_EQ(out.path, root + "snd/a.wav");
  EXPECT_EQ(out.kind, 3u);
  EXPECT_EQ(out.format, 3u) << "found by the probe";
  EXPECT_EQ(prefString("LastSoundOpenPath"), root + "snd/");
  EXPECT_EQ(prefInt("LastSoundOpenFormat"), 0);
  EXPECT_TRUE(boxes.empty());
}

// Three answers in turn: the first call opens a.wav, the second notes.txt, the third a.wav again,
// this time asked for as kind 4.
TEST_F(FileChooserTest, OpenOfAFileThatIsNotOfTheKindShowsTheErrorAndFails) {
  folder("snd");
  file("snd/a.wav", kWav);
  file("snd/notes.txt", "plain text, no known format");
  answer({root + "snd/a.wav", root + "snd/notes.txt", root + "snd/a.wav"});
  DiskFile out;
  ASSERT_TRUE(ChooseFileToOpen(nullptr, &out, 3, nullptr));
  // The same record, now pointed at a file that is no sound: the earlier
  // success must not answer for it.
  EXPECT_FALSE(ChooseFileToOpen(nullptr, &out, 3, nullptr));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Error");
  EXPECT_EQ(boxes[0].text, "The selected file could not be read (inaccessible or invalid format).");
  EXPECT_EQ(boxes[0].buttons, std::vector<std::string>{"OK"});
  // A sound asked for as a model fails too.
  EXPECT_FALSE(ChooseFileToOpen(nullptr, &out, 4, nullptr));
  EXPECT_EQ(boxes.size(), 2u);
}

// One script line cancels and the next fails. Neither touches the record or the stored
// preferences, and neither shows a box.
TEST_F(FileChooserTest, CancelledOpenChangesNothing) {
  SetPrefString("LastImageOpenPath", "/pics/");
  SetPrefInt("LastImageOpenFormat", 2);
  answer({"cancel", "fail"});
  DiskFile out("x.png");
  EXPECT_FALSE(ChooseFileToOpen(nullptr, &out, 5, nullptr));
  EXPECT_FALSE(ChooseFileToOpen(nullptr, &out, 5, nullptr));
  EXPECT_EQ(out.path, "x.png");
  EXPECT_EQ(prefString("LastImageOpenPath"), "/pics/");
  EXPECT_EQ(prefInt("LastImageOpenFormat"), 2);
  EXPECT_TRUE(boxes.empty());
}

// The answer lists b10, b9, a. The result is sorted so that the digit runs compare as numbers: a,
// b9, b10.
TEST_F(FileChooserTest, OpenSeveralProbesEveryFileInNaturalOrder) {
  folder("s");
  for (const char* n : {"b10.wav", "b9.wav", "a.wav"}) file(std::string("s/") + n, kWav);
  answer({root + "s/b10.wav\t" + root + "s/b9.wav\t" + root + "s/a.wav"});
  DiskFileArray out;
  ASSERT_TRUE(ChooseFilesToOpen(nullptr, nullptr, &out, 3, nullptr));
  EXPECT_EQ(OsLastFileDialogTitle(), "Open Multiple Sounds");
  ASSERT_EQ(out.length, 3u);
  EXPECT_EQ(out[0].path, root + "s/a.wav");
  EXPECT_EQ(out[1].path, root + "s/b9.wav");
  EXPECT_EQ(out[2].path, root + "s/b10.wav");
  for (const DiskFile& f : out) EXPECT_EQ(f.format, 3u);
  EXPECT_EQ(out.capacity, 4u) << "power-of-two growth";
  EXPECT_EQ(prefString("LastSoundOpenPath"), root + "s/");
}

// b.wav fails the probe, so the whole call fails. The array is then emptied and its storage
// released, even after the resize(5) beforehand.
TEST_F(FileChooserTest, OpenSeveralWithOneBadFileFailsWhole) {
  folder("s");
  file("s/a.wav", kWav);
  file("s/b.wav", "not a wave");
  file("s/c.wav", kWav);
  answer({root + "s/a.wav\t" + root + "s/b.wav\t" + root + "s/c.wav"});
  DiskFileArray out;
  ASSERT_TRUE(out.resize(5));  // a list left from before is emptied too
  EXPECT_FALSE(ChooseFilesToOpen("Pick", "x", &out, 3, nullptr));
  EXPECT_EQ(out.length, 0u);
  EXPECT_EQ(out.capacity, 0u);
  EXPECT_EQ(out.data, nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Some of the selected files could not be read (inaccessible or invalid format).");
}

// The size works out as 4097 * 4096 * 4 = 67125248, which is 16384 bytes (one column of 4096
// four-byte pixels) over 67108864. Opening one file and opening several both show the same text,
// which begins with the file's name.
TEST_F(FileChooserTest, AnImageOfMorePixelsThanAnyCommandTakesIsRefusedWithItsSize) {
  // A 32-bit BMP header (from the byte layout) of 4097 x 4096 pixels: one
  // column over the 64 MiB cap. Its rows are not there; the header alone is
  // refused.
  BmpFields f;
  f.width = 4097;
  f.height = 4096;
  f.bits = 32;
  const std::vector<uint8_t> header = BmpBytes(f, {});
  folder("i");
  file("i/wide.bmp", std::string(header.begin(), header.end()));
  file("i/ok.wav", kWav);
  const std::string text =
      "'wide.bmp': The image is too large (4097 x 4096 pixels at 4 bytes a pixel, 67125248 bytes); an image may "
      "have at most 32767 pixels on a side and 64 MiB (67108864 bytes) of pixels, such as 8192 x 8192 at 1 byte a "
      "pixel or 4096 x 4096 at 4 bytes.";
  // The second answer pairs the oversized image with a valid sound; the oversized image alone
  // fails the whole call.
  answer({root + "i/wide.bmp", root + "i/wide.bmp\t" + root + "i/ok.wav"});
  DiskFile one;
  EXPECT_FALSE(ChooseFileToOpen(nullptr, &one, 0, nullptr));
  DiskFileArray several;
  EXPECT_FALSE(ChooseFilesToOpen(nullptr, nullptr, &several, 0, nullptr));
  EXPECT_EQ(several.length, 0u);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, "Error");
  EXPECT_EQ(boxes[0].text, text);
  EXPECT_EQ(boxes[1].text, text);
}

// "shot" with filter 1 gets ".png" appended and format 7. "pic.bmp" with filter 2 still gets
// ".tiff" appended, and the format, 8, follows that final extension.
TEST_F(FileChooserTest, SaveAppendsTheFiltersExtensionAndTakesTheFormatFromTheName) {
  SetPrefString("LastImageSavePath", root.c_str());
  answer({root + "shot\tfilter=1", root + "pic.bmp\tfilter=2"});
  DiskFile out("shot");
  ASSERT_TRUE(ChooseFileToSave(nullptr, &out, 5, nullptr));
  EXPECT_EQ(OsLastFileDialogTitle(), "Save Image As");
  EXPECT_EQ(out.path, root + "shot.png");
  EXPECT_EQ(out.kind, 5u);
  EXPECT_EQ(out.format, 7u);
  EXPECT_EQ(prefInt("LastImageSaveFormat"), 1);
  ASSERT_TRUE(ChooseFileToSave(nullptr, &out, 5, nullptr));
  EXPECT_EQ(out.path, root + "pic.bmp.tiff");
  EXPECT_EQ(out.format, 8u);
  // Saving only names a file, so nothing is read and no error box can appear.
  EXPECT_TRUE(boxes.empty()) << "nothing is probed";
}

// 16 entries of 3 bytes fill the first 48 bytes with 1..48; the rest stay zero.
TEST_F(FileChooserTest, ColorTablesExportAndImportThroughTheirDialogs) {
  uint8_t rgb[768] = {};
  for (int i = 0; i < 48; ++i) rgb[i] = static_cast<uint8_t>(i + 1);
  answer({root + "pal", root + "pal.act"});
  ASSERT_TRUE(ExportColorTable("pal", rgb, 16));
  EXPECT_EQ(OsLastFileDialogTitle(), "Export Color Table");
  uint8_t back[768];
  uint32_t count = 0;
  // The export was answered with "pal" and the import reads "pal.act". All 768 bytes of back must
  // match, so the import fills the table past the 16 entries too.
  ASSERT_TRUE(ImportColorTable("pal", back, &count));
  EXPECT_EQ(OsLastFileDialogTitle(), "Import Color Table");
  EXPECT_EQ(count, 16u);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 768), std::vector<uint8_t>(rgb, rgb + 768));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(prefString("LastSavePath"), "(absent)") << "no folder is remembered";
}

// The answers go in call order. A 500-byte file is too short to import. A missing folder fails the
// export, and the message adds the path and the system error text. The two cancels show no box.
TEST_F(FileChooserTest, ColorTableFailuresShowTheirMessages) {
  file("short.act", std::string(500, '\x01'));
  answer({root + "short.act", root + "missing/x.act", "cancel", "cancel"});
  uint8_t rgb[768] = {};
  uint32_t count = 0;
  EXPECT_FALSE(ImportColorTable("short", rgb, &count));
  EXPECT_FALSE(ExportColorTable("x", rgb, 16));
  EXPECT_FALSE(ImportColorTable("short", rgb, &count));
  EXPECT_FALSE(ExportColorTable("x", rgb, 16));
  ASSERT_EQ(boxes.size(), 2u) << "a cancelled dialog shows nothing";
  EXPECT_EQ(boxes[0].title, "Error");
  EXPECT_EQ(boxes[0].text, "The color table could not be opened.");
  EXPECT_EQ(boxes[1].text, "The color table could not be saved.\n'" + root + "missing/x.act': " + std::strerror(ENOENT));
}

}  // namespace
