// The detail-map viewer: which detail textures a map's slots name, and
// whether they are indexed.
#include <gtest/gtest.h>

#include <string>

#include "EditorTestSupport.h"
#include "TerrainEditorTestSupport.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "tagedit/BuiltInEditors.h"
#include "tagedit/TagEditorRegistry.h"
#include "terrainui/DmapEdit.h"
#include "terrainui/DtexEdit.h"
#include "terrain/DtexTag.h"
#include "toolkit/TextBox.h"

namespace {

// Group code of detail maps and the tag id given to the test map.
constexpr uint32_t kDmap = MakeFourCC("dmap");
constexpr uint32_t kMapId = MakeFourCC("map1");

// Each test starts with the generic tag editors and then the terrain editors registered, so
// opening a dmap tag reaches the map viewer.
class DmapEditTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    RegisterTagEditors();
    RegisterTerrainEditors();
  }
  // Opens the map of that body and returns the viewer's text.
  std::string open(const Bytes& body, uint32_t version, TagEdit** out = nullptr) {
    // The map's body is written as a local tag file in the "detail maps" folder, named "Map".
    fixture::Bytes bytes(body.begin(), body.end());
    std::string path = writeLocal("detail maps", "Map", kDmap, kMapId, bytes);
    // The tag file's version field: 2 bytes at offset 56 of the 64-byte header.
    fixture::Bytes file = readFile(path);
    // The version is stored high byte first.
    file[56] = uint8_t(version >> 8);
    file[57] = uint8_t(version);
    fixture::WriteFile(path, file);
    // Lets the local folder notice the new file so that FindTag can see it.
    PollLocalFolder(1);
    Tag* tag = FindTag(kDmap, kMapId);
    // Marker strings let each test compare one string, whether the tag, the editor or the text is
    // missing.
    if (!tag) return "<no tag>";
    TagEdit* editor = OpenTagEditor(tag);
    if (out) *out = editor;
    if (!editor) return "<no editor>";
    std::string text;
    static_cast<DmapEdit*>(editor)->textBox()->getContents(&text);
    return text;
  }
};

TEST_F(DmapEditTest, SavingTheViewerWritesNothingAndSucceeds) {
  // Three slots, only slot 1 naming a tag.
  std::vector<uint32_t> ids(3, kNoTagId);
  ids[1] = MakeFourCC("gras");
  TagEdit* editor = nullptr;
  open(terrainfixture::DmapBody(ids), 2, &editor);
  ASSERT_NE(editor, nullptr);
  const std::string path = local + "detail maps/Map";
  const fixture::Bytes before = readFile(path);
  EXPECT_TRUE(editor->saveChanges());
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  EXPECT_FALSE(editor->isDirty());
  // The viewer's save leaves the tag file byte for byte as it was.
  EXPECT_EQ(readFile(path), before);
}

TEST_F(DmapEditTest, EveryUsedSlotShowsItsTagIdAndTheTagsName) {
  writeLocal("detail textures", "Grass Light", kDtexGroup, MakeFourCC("gras"),
             terrainfixture::DtexBody(terrainfixture::Ramp(2, 2), 2, 2));
  // Slots 1 to 4 name no tag and are left out of the text; slot 0 names a tag that exists and slot
  // 5 one that does not.
  std::vector<uint32_t> ids(6, kNoTagId);
  ids[0] = MakeFourCC("gras");
  ids[5] = MakeFourCC("xxxx");
  TagEdit* editor = nullptr;
  // One line per used slot in slot order: the tag id's four letters, " - ", and the tag's name, or
  // "<not found>".
  EXPECT_EQ(open(terrainfixture::DmapBody(ids), 2, &editor), "gras - Grass Light\nxxxx - <not found>\n");
  ASSERT_NE(editor, nullptr);
  EXPECT_STREQ(editor->className(), "DmapEdit");
  EXPECT_EQ(editor->frameWidth(), 500);
  EXPECT_EQ(editor->frameHeight(), 500);
  EXPECT_FALSE(editor->isDirty());
  DmapEdit* viewer = static_cast<DmapEdit*>(editor);
  EXPECT_TRUE(viewer->textBox()->isSelectable());
  EXPECT_FALSE(viewer->textBox()->isEditable());
  EXPECT_EQ(viewer->textBox()->mode(), kTextModeMultiLine);
  // The text box fills the editor's client area.
  EXPECT_EQ(viewer->textBox()->frameWidth(), editor->clientWidth());
  EXPECT_EQ(viewer->textBox()->frameHeight(), editor->clientHeight());
}

TEST_F(DmapEditTest, AMapWithoutUsedSlotsShowsAnEmptyBox) {
  // A body with no used slots gives an empty text, not an error.
  EXPECT_EQ(open(terrainfixture::DmapBody({}), 2), "");
}

TEST_F(DmapEditTest, AVersionOneMapListsItsSlotsTheSameWay) {
  writeLocal("detail textures", "Rock", kDtexGroup, MakeFourCC("rock"),
             terrainfixture::DtexBody(terrainfixture::Ramp(1, 1), 1, 1));
  std::vector<uint32_t> ids(3, kNoTagId);
  ids[2] = MakeFourCC("rock");
  // The version-1 layout gives the same listing.
  EXPECT_EQ(open(terrainfixture::DmapBodyV1(ids), 1), "rock - Rock\n");
}

TEST_F(DmapEditTest, ABodyThatDoesNotDecodeIsNotOpened) {
  // Answers the error box that follows.
  answers.push_back({0});
  // 8 bytes give a width and height of 2 but nothing else, so decoding fails and no editor is
  // made.
  EXPECT_EQ(open(Bytes{0, 0, 0, 2, 0, 0, 0, 2}, 2), "<no editor>");
  EXPECT_EQ(boxes, (std::vector<std::string>{"Error|The tag could not be loaded.|OK"}));
}

}  // namespace
