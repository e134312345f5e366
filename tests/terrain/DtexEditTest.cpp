// The detail-texture editor on the headless window system: opening the
// shared texture, import of files ImageMagick made, export, the clipboard,
// the mean-centring filters, the half shift, saving, discarding and the two
// new-texture commands.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "EditorTestSupport.h"
#include "GLTestContext.h"
#include "TerrainEditorTestSupport.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "images/DiskFile.h"
#include "images/PngCodec.h"
#include "platform/Clipboard.h"
#include "platform/KeyCode.h"
#include "platform/NativeDialogs.h"
#include "platform/PlatformTestHooks.h"
#include "tagedit/BuiltInEditors.h"
#include "tagedit/TagEditorRegistry.h"
#include "terrainui/DmapEdit.h"
#include "terrainui/DtexEdit.h"
#include "terrain/DtexTag.h"

namespace {

// Tag id used for the texture in every test here.
constexpr uint32_t kId = MakeFourCC("gras");
// The folder of image files the tests import, set by the build.
const std::string kFixtures = TERRAIN_FIXTURE_DIR;

class DtexEditTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    gltest::Open();  // uploads need a context where a display is present
    RegisterTagEditors();
    RegisterTerrainEditors();
    // Clipboard calls in these tests go to the in-memory clipboard, and the beep count starts from
    // zero for each test.
    OsUseMemoryClipboard(true);
    OsResetBeepCount();
  }
  void TearDown() override {
    // Puts the dialogs back to cancelling, so a script set by one test does not answer the dialogs
    // of the next.
    setenv("VARN_DIALOGS", "cancel", 1);
    OsUseMemoryClipboard(false);
    EditorTest::TearDown();
  }
  // Writes the texture's tag and opens its editor.
  DtexEdit* open(const std::vector<uint8_t>& rgb, int w, int h) {
    // The path is kept so tests can read the saved file and replace it.
    path = writeLocal("detail textures", "Grass", kDtexGroup, kId, terrainfixture::DtexBody(rgb, w, h));
    PollLocalFolder(1);
    tag = FindTag(kDtexGroup, kId);
    if (!tag) return nullptr;
    // Null if the tag is not indexed or its editor is not a DtexEdit.
    return dynamic_cast<DtexEdit*>(OpenTagEditor(tag));
  }
  // The file dialogs that follow answer with these lines.
  void script(const std::vector<std::string>& lines) {
    // One answer line per dialog, written to a file in the game folder and named through
    // VARN_DIALOGS. The dialog script is then reset so reading starts from the first line.
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    const std::string file = game + "dialogs.txt";
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
    setenv("VARN_DIALOGS", ("script:" + file).c_str(), 1);
    OsResetDialogScript();
  }
  // A copy, so later changes to the shared texture do not alter what a test holds.
  static std::vector<uint8_t> pixelsOf(DtexEdit* e) { return e->texture()->pixels; }
  // The pixels of the saved body of the tag file at path.
  static std::vector<uint8_t> savedPixels(const std::string& file, int* w, int* h) {
    fixture::Bytes bytes = fixture::ReadFile(file);
    // 64-byte tag header, 16-byte body header, then the image stream.
    if (bytes.size() < 80) return {};
    std::vector<uint8_t> rgb;
    // A result of 0 means the image stream did not parse; an empty vector is then returned.
    if (ParseDetailImage(&rgb, w, h, bytes.data() + 80, bytes.size() - 80) == 0) return {};
    return rgb;
  }
  std::string path;
  Tag* tag = nullptr;
};

TEST_F(DtexEditTest, OpensOnTheSharedTextureWithTheClientAreaOfItsSize) {
  DtexEdit* editor = open(terrainfixture::Ramp(64, 32), 64, 32);
  ASSERT_NE(editor, nullptr);
  EXPECT_STREQ(editor->className(), "DtexEdit");
  EXPECT_NE(editor->flags() & kWinFocusable, 0u);
  EXPECT_EQ(editor->clientWidth(), 64);
  EXPECT_EQ(editor->clientHeight(), 32);
  EXPECT_EQ(pixelsOf(editor), terrainfixture::Ramp(64, 32));
  EXPECT_FALSE(editor->isDirty());
  EXPECT_STREQ(editor->getText(), "Grass");
  // Acquiring the same group and id yields the editor's own texture object; the count of 2 is the
  // editor's hold plus this one, which the release gives back.
  DtexTag* shared = static_cast<DtexTag*>(DtexResources().acquire(kDtexGroup, kId));
  EXPECT_EQ(shared, editor->texture());
  EXPECT_EQ(shared->referenceCount, 2u);
  DtexResources().release(shared);
}

// A 1024 × 512 texture is shown clipped to a 512 × 512 client area.
TEST_F(DtexEditTest, ALargeTextureShowsItsTopLeftFiveHundredAndTwelvePixels) {
  DtexEdit* editor = open(terrainfixture::Ramp(1024, 512), 1024, 512);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->clientWidth(), 512);
  EXPECT_EQ(editor->clientHeight(), 512);
  Point frame{};
  // The requested client size is added to the editor's present frame size: {0, 0} gives the frame
  // itself and {10, 20} adds 10 and 20.
  editor->frameSizeForClient(&frame, Point{0, 0});
  EXPECT_EQ(frame.x, editor->frameWidth());
  EXPECT_EQ(frame.y, editor->frameHeight());
  editor->frameSizeForClient(&frame, Point{10, 20});
  EXPECT_EQ(frame.x, editor->frameWidth() + 10);
  EXPECT_EQ(frame.y, editor->frameHeight() + 20);
}

TEST_F(DtexEditTest, ImportTakesOnlyTwentyFourBitImagesWithPowerOfTwoSides) {
  // A 2-bit palette image (which the readers do not load) is not 24-bit
  // RGB either; a file that is no image at all cannot be read.
  const std::string twoBit = game + "two-bit.png", text = game + "note.png";
  // ImageMagick's convert must be on the PATH; it writes a 4 × 4 palette PNG of 2 bits per pixel.
  ASSERT_EQ(std::system(("convert -size 4x4 xc:red -fill blue -draw 'point 0,0' -define png:bit-depth=2 "
                         "-define png:color-type=3 '" + twoBit + "'").c_str()),
            0);
  // A text file with a .png name.
  fixture::WriteFile(text, fixture::Text("not an image"));
  struct Case {
    std::string file;
    const char* box;  // null: imported
  } cases[] = {
      {kFixtures + "/odd.png", "Error|The texture must have dimensions that are powers of two.|OK"},
      {kFixtures + "/grey.png", "Error|Image must be 24 bit RGB.|OK"},
      {twoBit, "Error|Image must be 24 bit RGB.|OK"},
      {text, "Error|The selected file could not be read (inaccessible or invalid format).|OK"},
      {kFixtures + "/wide.png", nullptr},
  };
  DtexEdit* editor = open(terrainfixture::Ramp(4, 4), 4, 4);
  ASSERT_NE(editor, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    boxes.clear();
    // Each case answers the file dialog with its file, and a refused file needs one more answer to
    // dismiss the error box.
    script({c.file});
    if (c.box) answers.push_back({0});
    editor->importImage();
    if (c.box) {
      EXPECT_EQ(boxes, std::vector<std::string>{c.box});
      // A refused import leaves the pixels unchanged and the editor clean.
      EXPECT_EQ(pixelsOf(editor), terrainfixture::Ramp(4, 4));
      EXPECT_FALSE(editor->isDirty());
      continue;
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(editor->isDirty());
    DtexTag* t = editor->texture();
    // The accepted file is 256 × 128, and the client area follows the new size.
    ASSERT_EQ(t->width, 256);
    ASSERT_EQ(t->height, 128);
    EXPECT_EQ(editor->clientWidth(), 256);
    EXPECT_EQ(editor->clientHeight(), 128);
    // ImageMagick's gradient runs from pure red on the top row to pure blue on the bottom.
    const std::vector<uint8_t>& p = t->pixels;
    EXPECT_EQ((std::vector<uint8_t>{p[0], p[1], p[2]}), (std::vector<uint8_t>{255, 0, 0}));
    // Index of the last pixel: (127 × 256 + 255) × 3.
    const size_t last = (size_t(127) * 256 + 255) * 3;
    EXPECT_EQ((std::vector<uint8_t>{p[last], p[last + 1], p[last + 2]}), (std::vector<uint8_t>{0, 0, 255}));
  }
}

TEST_F(DtexEditTest, ABmpFileFromImageMagickImportsWithItsColours) {
  DtexEdit* editor = open(terrainfixture::Ramp(2, 2), 2, 2);
  ASSERT_NE(editor, nullptr);
  script({kFixtures + "/small.bmp"});  // 4 x 4 of (200, 100, 50)
  key(kKeyLeftCtrl, 1);
  tap('I');
  key(kKeyLeftCtrl, 0);
  step();
  EXPECT_EQ(OsLastFileDialogTitle(), "Import Detail Texture");
  std::vector<uint8_t> expect;
  for (int i = 0; i < 16; ++i) expect.insert(expect.end(), {200, 100, 50});
  EXPECT_EQ(pixelsOf(editor), expect);
  EXPECT_TRUE(editor->isDirty());
}

TEST_F(DtexEditTest, ExportWritesTheTextureAsAnImageFile) {
  DtexEdit* editor = open(terrainfixture::Ramp(8, 4), 8, 4);
  ASSERT_NE(editor, nullptr);
  // The save dialog's filter is chosen (0: BMP): the one remembered from an
  // earlier test of the binary may be another.
  const std::string out = game + "grass.bmp";
  // A tab after the path gives the dialog options for that answer.
  script({out + "\tfilter=0"});
  editor->exportImage();
  EXPECT_EQ(OsLastFileDialogTitle(), "Export Detail Texture");
  DiskFile back(out);
  ASSERT_TRUE(back.probe());
  ASSERT_TRUE(back.loadImage());
  ASSERT_EQ(back.image.format, kFormatRGB);
  ASSERT_EQ(back.image.width, 8u);
  ASSERT_EQ(back.image.height, 4u);
  // 8 × 4 pixels × 3 bytes = 96 bytes, matching the original ramp.
  EXPECT_EQ(std::vector<uint8_t>(back.image.pixels, back.image.pixels + 96), terrainfixture::Ramp(8, 4));

  answers.push_back({0});
  script({game + "missing-folder/grass.bmp"});
  editor->exportImage();
  // The error box names the path and the system's text for a missing folder.
  EXPECT_EQ(boxes.back(), "Error|The file could not be written.\n'" + game + "missing-folder/grass.bmp': " +
                              std::strerror(ENOENT) + "|OK");
}

TEST_F(DtexEditTest, CopyAndPasteGoThroughTheClipboard) {
  DtexEdit* editor = open(terrainfixture::Ramp(4, 2), 4, 2);
  ASSERT_NE(editor, nullptr);

  // An empty clipboard only beeps.
  editor->pasteImage();
  EXPECT_EQ(OsBeepCount(), 1);
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(editor->isDirty());

  key(kKeyLeftCtrl, 1);
  tap('C');
  key(kKeyLeftCtrl, 0);
  step();
  uint8_t* rgb = nullptr;
  int w = 0, h = 0;
  // A result of 1 means an image was there; rgb is allocated for the caller, who frees it with
  // free.
  ASSERT_EQ(OsGetClipboardImage(&rgb, &w, &h), 1);
  EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 24), terrainfixture::Ramp(4, 2));
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 2);
  std::free(rgb);

  // Sides that are not powers of two: the message and a beep.
  ASSERT_TRUE(OsSetClipboardImage(terrainfixture::Ramp(3, 2).data(), 3, 2));
  answers.push_back({0});
  editor->pasteImage();
  EXPECT_EQ(boxes, (std::vector<std::string>{"Error|The texture must have dimensions that are powers of two.|OK"}));
  EXPECT_EQ(OsBeepCount(), 2);
  EXPECT_EQ(pixelsOf(editor), terrainfixture::Ramp(4, 2));

  // A 2 × 8 image is taken with its own size, and no further beep follows.
  ASSERT_TRUE(OsSetClipboardImage(terrainfixture::Ramp(2, 8).data(), 2, 8));
  key(kKeyLeftCtrl, 1);
  tap('V');
  key(kKeyLeftCtrl, 0);
  step();
  EXPECT_EQ(pixelsOf(editor), terrainfixture::Ramp(2, 8));
  EXPECT_TRUE(editor->isDirty());
  EXPECT_EQ(OsBeepCount(), 2);
}

TEST_F(DtexEditTest, MeanCentringChangesTheSharedPixelsAndMarksTheEditor) {
  std::vector<uint8_t> flat;
  for (int i = 0; i < 16; ++i) flat.insert(flat.end(), {10, 20, 30});
  DtexEdit* editor = open(flat, 4, 4);
  ASSERT_NE(editor, nullptr);
  // The pixel revision changes when the filter changes the pixels.
  const uint64_t revision = editor->texture()->pixelsRevision();
  editor->runCommand(kDtexMeanCenterRgb);
  EXPECT_EQ(pixelsOf(editor), std::vector<uint8_t>(48, 128));
  EXPECT_NE(editor->texture()->pixelsRevision(), revision);
  EXPECT_TRUE(editor->isDirty());
  // Brightness centring on grey 128 has a mean brightness of 128, so nothing moves.
  editor->runCommand(kDtexMeanCenterLuma);  // grey 128 stays 128
  EXPECT_EQ(pixelsOf(editor), std::vector<uint8_t>(48, 128));
}

TEST_F(DtexEditTest, OpeningWithShiftHeldMovesTheImageByHalfItsSize) {
  std::vector<uint8_t> rgb;
  for (int i = 0; i < 8; ++i) rgb.insert(rgb.end(), {uint8_t(i), 0, 0});
  // Shift is held down while the editor opens and let go afterwards.
  key(kKeyShift, 1);
  step();
  DtexEdit* editor = open(rgb, 4, 2);
  key(kKeyShift, 0);
  step();
  ASSERT_NE(editor, nullptr);
  std::vector<uint8_t> expect;
  for (int v : {6, 7, 4, 5, 2, 3, 0, 1}) expect.insert(expect.end(), {uint8_t(v), 0, 0});
  // The half shift is applied on opening without marking the editor dirty.
  EXPECT_EQ(pixelsOf(editor), expect);
  EXPECT_FALSE(editor->isDirty());
}

TEST_F(DtexEditTest, CtrlSSavesAndDiscardReloadsForOtherHolders) {
  DtexEdit* editor = open(terrainfixture::Ramp(4, 4), 4, 4);
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(OsSetClipboardImage(terrainfixture::Ramp(8, 8).data(), 8, 8));
  editor->pasteImage();
  // Ctrl+S writes the pasted 8 × 8 image, and savedPixels reads it back from the tag file.
  pressCtrlS();
  EXPECT_FALSE(editor->isDirty());
  int w = 0, h = 0;
  EXPECT_EQ(savedPixels(path, &w, &h), terrainfixture::Ramp(8, 8));
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 8);

  // A second holder (the mesh editor) sees the unsaved change until it is discarded.
  DtexTag* other = static_cast<DtexTag*>(DtexResources().acquire(kDtexGroup, kId));
  ASSERT_EQ(other, editor->texture());
  editor->runCommand(kDtexMeanCenterRgb);
  EXPECT_NE(other->pixels, terrainfixture::Ramp(8, 8));
  // With another holder present, discarding reloads the saved 8 × 8 pixels into the shared object.
  EXPECT_TRUE(editor->discardChanges());
  EXPECT_EQ(other->pixels, terrainfixture::Ramp(8, 8));
  DtexResources().release(other);
  // Alone, discarding keeps what memory holds.
  editor->runCommand(kDtexMeanCenterRgb);
  const std::vector<uint8_t> centred = pixelsOf(editor);
  EXPECT_TRUE(editor->discardChanges());
  EXPECT_EQ(pixelsOf(editor), centred);
}

// Another program replaces the texture's file after it was read: the save
// asks first, and "Don't Overwrite" keeps that file and the change unsaved.
TEST_F(DtexEditTest, ASaveOverATextureReplacedSinceItWasReadAsksFirst) {
  DtexEdit* editor = open(terrainfixture::Ramp(4, 4), 4, 4);
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(OsSetClipboardImage(terrainfixture::Ramp(8, 8).data(), 8, 8));
  editor->pasteImage();
  // A 2 × 2 tag file made in another folder is moved over the editor's file, so the file on disk
  // no longer matches what was read.
  const std::string elsewhere =
      writeLocal("elsewhere", "Grass", kDtexGroup, kId, terrainfixture::DtexBody(terrainfixture::Ramp(2, 2), 2, 2));
  const fixture::Bytes theirs = readFile(elsewhere);
  std::filesystem::rename(elsewhere, path);

  // The first answer goes to the "Overwrite Tag?" question.
  answers.push_back({1});  // Don't Overwrite
  pressCtrlS();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].substr(0, 15), "Overwrite Tag?|");
  EXPECT_TRUE(editor->isDirty());
  // Declining leaves the other file byte for byte and the change unsaved.
  EXPECT_EQ(readFile(path), theirs);

  boxes.clear();
  answers.push_back({0});  // Overwrite
  pressCtrlS();
  // The question is asked again, and answering Overwrite saves the 8 × 8 image.
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(editor->isDirty());
  int w = 0, h = 0;
  EXPECT_EQ(savedPixels(path, &w, &h), terrainfixture::Ramp(8, 8));
}

TEST_F(DtexEditTest, SidesTheTagCannotStoreAreRefusedWhenTheImageIsTaken) {
  const char* const box = "Error|The texture must not be larger than 2048 pixels on a side.|OK";
  DtexEdit* editor = open(terrainfixture::Ramp(4, 4), 4, 4);
  ASSERT_NE(editor, nullptr);
  // 4096 on either side is one step past 2048, even though both sides are powers of two.
  for (const auto& size : {std::pair<int, int>{4096, 2}, {2, 4096}}) {
    SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
    const std::vector<uint8_t> rgb = terrainfixture::Ramp(size.first, size.second);
    // A PNG file of that size, for import and for a new texture.
    Image image;
    ASSERT_TRUE(image.allocate(uint32_t(size.first), uint32_t(size.second), kFormatRGB, rgb.data()));
    const std::string png = game + "big.png";
    {
      FILE* f = std::fopen(png.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      FileImageStream stream(f, 0);
      ASSERT_EQ(WritePng(stream, image), ImageError::None);
      std::fclose(f);
    }
    // The tag count before the attempts, so the test can show that no new tag was made.
    const size_t tagsBefore = IndexedTagCount();

    // Four routes are tried in turn: import, paste, new from file and new from clipboard. Each
    // gets one answer for its error box.
    boxes.clear();
    script({png});
    answers.push_back({0});
    editor->importImage();
    answers.push_back({0});
    ASSERT_TRUE(OsSetClipboardImage(rgb.data(), size.first, size.second));
    editor->pasteImage();
    script({png});
    answers.push_back({0});
    EXPECT_EQ(NewDetailTextureFromFile(), nullptr);
    answers.push_back({0});
    EXPECT_EQ(NewDetailTextureFromClipboard(), nullptr);

    // All four routes show the same box, and none changes the texture or the index.
    EXPECT_EQ(boxes, (std::vector<std::string>(4, box)));
    EXPECT_EQ(pixelsOf(editor), terrainfixture::Ramp(4, 4));  // the shared texture is untouched
    EXPECT_FALSE(editor->isDirty());
    EXPECT_EQ(IndexedTagCount(), tagsBefore);
  }
  // The largest side the tag stores is still taken.
  ASSERT_TRUE(OsSetClipboardImage(terrainfixture::Ramp(2048, 2).data(), 2048, 2));
  editor->pasteImage();
  EXPECT_EQ(editor->texture()->width, 2048);
}

TEST_F(DtexEditTest, ANewTextureFromTheClipboardIsNamedAndSavedAtOnce) {
  // With nothing on the clipboard, no texture is made and an error box is shown.
  answers.push_back({0});
  EXPECT_EQ(NewDetailTextureFromClipboard(), nullptr);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Error|Could not retrieve an image from the clipboard.|OK"}));

  boxes.clear();
  ASSERT_TRUE(OsSetClipboardImage(terrainfixture::Ramp(6, 4).data(), 6, 4));
  answers.push_back({0});
  EXPECT_EQ(NewDetailTextureFromClipboard(), nullptr);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Error|The texture must have dimensions that are powers of two.|OK"}));

  boxes.clear();
  ASSERT_TRUE(OsSetClipboardImage(terrainfixture::Ramp(16, 8).data(), 16, 8));
  // The name prompt is answered with button 0 and the text "Fresh Moss".
  answers.push_back({0, "Fresh Moss"});
  DtexEdit* editor = NewDetailTextureFromClipboard();
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(boxes.size(), 1u);  // the name prompt only
  // The new texture is saved at once, so the editor opens clean and the tag is already indexed.
  EXPECT_FALSE(editor->isDirty());
  EXPECT_STREQ(editor->getText(), "Fresh Moss");
  ASSERT_NE(editor->tag(), nullptr);
  EXPECT_EQ(FindTag(kDtexGroup, editor->tag()->tagId), editor->tag());
  std::string file;
  // The file is looked for by name in every folder under the local root, since the test does not
  // pick the folder.
  for (const std::string& folder : listFolder(local))
    for (const std::string& name : listFolder(local + folder))
      if (name == "Fresh Moss") file = local + folder + "/" + name;
  ASSERT_FALSE(file.empty());
  int w = 0, h = 0;
  EXPECT_EQ(savedPixels(file, &w, &h), terrainfixture::Ramp(16, 8));

  // Cancelling the name ends the command.
  answers.push_back({1});
  EXPECT_EQ(NewDetailTextureFromClipboard(), nullptr);
}

TEST_F(DtexEditTest, ANewTextureFromAFileIsNamedAfterTheFile) {
  script({kFixtures + "/wide.png"});
  // The name prompt's default is the file name without its extension, "wide".
  answers.push_back({0});  // the prompt keeps its default name
  DtexEdit* editor = NewDetailTextureFromFile();
  ASSERT_NE(editor, nullptr);
  EXPECT_STREQ(editor->getText(), "wide");
  EXPECT_EQ(editor->texture()->width, 256);
  EXPECT_EQ(editor->texture()->height, 128);
  EXPECT_FALSE(editor->isDirty());

  script({kFixtures + "/odd.png"});
  answers.push_back({0});
  // A file with sides that are not powers of two makes no texture and shows the same box as
  // import.
  EXPECT_EQ(NewDetailTextureFromFile(), nullptr);
  EXPECT_EQ(boxes.back(), "Error|The texture must have dimensions that are powers of two.|OK");
}

TEST_F(DtexEditTest, ANewEditorStartsFromTheCheckerboard) {
  // A new editor gets a 256 × 256 checkerboard of 16-pixel squares: black at (0, 0) and (16, 16),
  // white at (16, 0) and (0, 16).
  TagEdit* made = CreateNewTagEditor(kDtexGroup, "Board");
  DtexEdit* editor = dynamic_cast<DtexEdit*>(made);
  ASSERT_NE(editor, nullptr);
  DtexTag* t = editor->texture();
  ASSERT_EQ(t->width, 256);
  ASSERT_EQ(t->height, 256);
  auto at = [&](int x, int y) { return t->pixels[(size_t(y) * 256 + x) * 3]; };
  EXPECT_EQ(at(0, 0), 0);
  EXPECT_EQ(at(16, 16), 0);
  EXPECT_EQ(at(16, 0), 255);
  EXPECT_EQ(at(0, 16), 255);
  // The new editor is the only holder of its texture.
  EXPECT_EQ(t->referenceCount, 1u);
}

TEST(TerrainEditorRegistration, TheTerrainEditorsReplaceTheGenericOnes) {
  TagEditorFactory saved[kTagGroupCount];
  for (int i = 0; i < kTagGroupCount; ++i) saved[i] = TagGroupTable[i].factory;
  auto generic = [](Tag*) -> TagEdit* { return nullptr; };
  RegisterTagEditor(kDtexGroup, generic);
  RegisterTagEditor(MakeFourCC("dmap"), generic);
  RegisterTagEditors();
  RegisterTerrainEditors();
  TagEditorFactory dtex = FindTagGroup(kDtexGroup)->factory;
  TagEditorFactory dmap = FindTagGroup(MakeFourCC("dmap"))->factory;
  ASSERT_NE(dtex, nullptr);
  ASSERT_NE(dmap, nullptr);
  EXPECT_NE(dtex, static_cast<TagEditorFactory>(generic));
  EXPECT_NE(dmap, dtex);
  // Other groups, sound and mesh, still have factories of their own, distinct from the two terrain
  // ones.
  EXPECT_NE(FindTagGroup(MakeFourCC("soun"))->factory, nullptr);
  TagEditorFactory mesh = FindTagGroup(MakeFourCC("mesh"))->factory;
  ASSERT_NE(mesh, nullptr);
  EXPECT_NE(mesh, dtex);
  EXPECT_NE(mesh, dmap);
  // Puts back every group's factory as it was before this test.
  for (int i = 0; i < kTagGroupCount; ++i) TagGroupTable[i].factory = saved[i];
}

}  // namespace
