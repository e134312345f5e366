// The tools of the mesh editor on the headless window system: the brush
// list's rows, Shift- and Ctrl-clicks, slot editing with the attribute
// dialog and the colour chooser, the highlight palette, detail layers
// exported to images and imported back, and detail maps made from the
// terrain types.
#include <string>
#include <vector>

#include "MeshEditorFixture.h"
#include "TerrainEditorTestSupport.h"
#include "app/ArchiveCommands.h"
#include "images/ColorTableFile.h"
#include "images/DiskFile.h"
#include "images/Image.h"
#include "platform/KeyCode.h"
#include "terrain/DtexTag.h"
#include "terrainui/ChoiceDialog.h"
#include "terrainui/TerrainTypesDialog.h"
#include "toolkit/EventQueue.h"
#include "toolkit/ListItem.h"
#include "toolkit/ListWindow.h"
#include "toolkit/WindowSystem.h"

namespace {

// Adds two detail-texture tags to the mesh editor fixture and a helper that clicks a row of the
// brush list, so each test starts from the editor opened in MeshEditorTest::SetUp.
class MeshEditToolsTest : public meshedit::MeshEditorTest {
 protected:
  // SetUp calls this before PollLocalFolder and before opening the editor, so both tags are
  // indexed when the editor looks them up; the attribute-dialog test expects a uScale of 128 / 2
  // for the 2 x 2 Stone.
  void writeExtraTags() override {
    writeTag("detail textures", "Grass", kDtexGroup, MakeFourCC("gras"),
             terrainfixture::DtexBody(terrainfixture::Ramp(4, 2), 4, 2), 1);
    writeTag("detail textures", "Stone", kDtexGroup, MakeFourCC("ston"),
             terrainfixture::DtexBody(terrainfixture::Ramp(2, 2), 2, 2), 1);
  }
  // Gives an empty string for a slot without a row, so a failing comparison prints a diff instead
  // of dereferencing null.
  std::string rowText(int k) const { return editor->slot(k).row ? editor->slot(k).row->text : ""; }
  // A click on slot k's row of the brush list with the modifier keys held.
  void clickRow(int k, const std::vector<int>& keys = {}) {
    ListWindow* list = editor->brushList();
    // The point is the middle of row k, assuming the list is not scrolled: with a row height of
    // 16, row 2 is hit at y = 2 * 16 + 8 = 40, 20 pixels in from the left.
    Point p{20, k * list->rowHeight() + list->rowHeight() / 2};
    // The row position is in list coordinates and is converted to screen coordinates before
    // click() is given it.
    list->clientToScreenPoints(&p, 1);
    for (int key : keys) PostKeyEvent(key, 1);
    step();
    click(p.x, p.y);
    for (int key : keys) PostKeyEvent(key, 0);
    step();
  }
};

// Covers the four row formats: description with tag name in parentheses, tag name alone, unknown
// id quoted with "<not found>", and "<no tag>".
TEST_F(MeshEditToolsTest, RowsNameTheSlotsTextures) {
  editor->model().slot(1).entry.tagId = MakeFourCC("gras");
  CopyStringLimited(editor->model().slot(1).entry.description, "Green", 32);
  editor->model().slot(2).entry.tagId = MakeFourCC("gras");
  editor->model().slot(3).entry.tagId = MakeFourCC("xxxx");
  editor->rebuildSlotList();
  // One row per slot, 000 to 127.
  EXPECT_EQ(editor->brushList()->visibleItemCount(), 128);
  EXPECT_EQ(rowText(0), " 000 ~ <no tag>");
  EXPECT_EQ(rowText(1), " 001 ~ |iGreen|p (Grass)");
  EXPECT_EQ(rowText(2), " 002 ~ Grass");
  EXPECT_EQ(rowText(3), " 003 ~ 'xxxx' <not found>");
  EXPECT_EQ(rowText(127), " 127 ~ <no tag>");
  // The brush starts on slot 0, and materialName repeats the selected row's text.
  EXPECT_EQ(editor->model().brush().slot, 0);
  EXPECT_STREQ(editor->materialName(), " 000 ~ <no tag>");
  // Delete on the selected row forgets its texture but not the rest.
  editor->brushList()->selectItem(editor->slot(2).row, 0);
  EXPECT_EQ(editor->model().brush().slot, 2);
  EXPECT_STREQ(editor->materialName(), " 002 ~ Grass");
  // Cleared first so that only the delete itself can set the dirty flag checked below.
  editor->setDirty(false);
  // Acts on the selected slot 2; slots 1 and 3 keep their tags.
  editor->onSlotDeleteRequested();
  EXPECT_EQ(editor->model().slot(2).entry.tagId, kNoTagId);
  EXPECT_EQ(rowText(2), " 002 ~ <no tag>");
  EXPECT_STREQ(editor->materialName(), " 002 ~ <no tag>");
  EXPECT_TRUE(editor->isDirty());
}

// A Shift-click toggles the lock (icon 24 locked, 0 unlocked) and a Ctrl-click turns on the
// highlight, both leaving the brush on slot 7.
TEST_F(MeshEditToolsTest, ShiftLocksAndCtrlHighlightsWithoutChangingTheBrush) {
  // Shows the palette so the brush list is visible and can take real clicks.
  editor->togglePalette(StateChange::Set);
  ASSERT_TRUE(editor->brushList()->isVisible());
  editor->brushList()->selectItem(editor->slot(7).row, 0);
  ASSERT_EQ(editor->model().brush().slot, 7);
  clickRow(2, {kKeyShift});
  EXPECT_TRUE(editor->model().slot(2).locked);
  EXPECT_EQ(editor->slot(2).row->icon, 24);
  EXPECT_EQ(editor->model().brush().slot, 7);
  clickRow(3, {kKeyCtrl});
  EXPECT_TRUE(editor->model().slot(3).highlighted);
  const uint8_t* c = editor->model().highlightPalette()[3];
  // The row colour is the palette entry read as opaque 0xAARRGGBB with byte 0 lowest: an entry
  // {0x10, 0x20, 0x30} gives 0xFF302010.
  EXPECT_EQ(editor->slot(3).row->textColor, 0xFF000000u | uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | c[0]);
  EXPECT_EQ(editor->model().brush().slot, 7);
  // A second Shift-click unlocks; a plain click selects.
  clickRow(2, {kKeyShift});
  EXPECT_FALSE(editor->model().slot(2).locked);
  EXPECT_EQ(editor->slot(2).row->icon, 0);
  // A plain click moves the brush to slot 3 and leaves its highlight on.
  clickRow(3);
  EXPECT_EQ(editor->model().brush().slot, 3);
  EXPECT_TRUE(editor->model().slot(3).highlighted);
}

TEST_F(MeshEditToolsTest, SlotZeroOnlyTakesAHighlightColour) {
  const uint8_t before[3] = {editor->model().highlightPalette()[0][0], editor->model().highlightPalette()[0][1],
                             editor->model().highlightPalette()[0][2]};
  // Each recorded message box is its title, text and button joined with '|'.
  const std::string reserved = "Message|Index 0 is reserved, but you can edit the highlight color.|OK";
  // Two colour-chooser answers, one per activation below: the first cancels, the second picks
  // #102030.
  scriptDialogs({"cancel", "#102030"});
  answers.push_back({0});
  editor->setDirty(false);
  // The first activation shows the reserved-index box, then the chooser is cancelled, so neither
  // the palette nor the dirty flag changes.
  editor->onSlotActivated(editor->slot(0).row);
  EXPECT_EQ(boxes, std::vector<std::string>{reserved});
  EXPECT_EQ(0, std::memcmp(editor->model().highlightPalette()[0], before, 3));
  EXPECT_FALSE(editor->isDirty());
  answers.push_back({0});
  // The second activation stores #102030 as bytes 0x10, 0x20, 0x30 of palette entry 0, marks the
  // editor dirty and still gives slot 0 no tag.
  editor->onSlotActivated(editor->slot(0).row);
  EXPECT_EQ(editor->model().highlightPalette()[0][0], 0x10);
  EXPECT_EQ(editor->model().highlightPalette()[0][1], 0x20);
  EXPECT_EQ(editor->model().highlightPalette()[0][2], 0x30);
  EXPECT_TRUE(editor->isDirty());
  EXPECT_EQ(editor->model().slot(0).entry.tagId, kNoTagId);
}

TEST_F(MeshEditToolsTest, TheAttributeDialogSetsTagAndDescription) {
  editor->model().slot(4).entry.tagId = MakeFourCC("gras");
  // Redraws slot 4's row after the model was changed directly.
  editor->refreshSlot(4, 0);
  editor->setDirty(false);
  // In the dialog: "St" types ahead to Stone, Tab Tab Tab reaches the
  // description after OK and Cancel... the list has the focus: OK with Enter.
  script.push_back([] {
    PostCharEvent('S', 1);
    PostCharEvent('t', 1);
  });
  script.push_back([] {
    PostKeyEvent(kKeyEnter, 1);
    PostKeyEvent(kKeyEnter, 0);
  });
  // Activating a non-zero slot opens the attribute dialog; on OK the slot gets Stone, becomes the
  // brush and loads its texture.
  editor->onSlotActivated(editor->slot(4).row);
  EXPECT_EQ(editor->model().slot(4).entry.tagId, MakeFourCC("ston"));
  EXPECT_EQ(rowText(4), " 004 ~ Stone");
  EXPECT_EQ(editor->model().brush().slot, 4);
  EXPECT_TRUE(editor->isDirty());
  ASSERT_NE(editor->slot(4).texture, nullptr);
  EXPECT_FLOAT_EQ(editor->slot(4).uScale, 128.0f / 2);

  // "<no tag>" sorts first: Home and Enter choose it.
  script.push_back([] {
    PostKeyEvent(kKeyHome, 1);
    PostKeyEvent(kKeyHome, 0);
  });
  script.push_back([] {
    PostKeyEvent(kKeyEnter, 1);
    PostKeyEvent(kKeyEnter, 0);
  });
  // editSlot returns true when the dialog is accepted, here with "<no tag>".
  EXPECT_TRUE(editor->editSlot(4, false));
  EXPECT_EQ(editor->model().slot(4).entry.tagId, kNoTagId);
  EXPECT_EQ(rowText(4), " 004 ~ <no tag>");
  // Cancelled: nothing changes.
  script.push_back([] {
    PostKeyEvent(kKeyEscape, 1);
    PostKeyEvent(kKeyEscape, 0);
  });
  // Escape cancels: false is returned and the slot keeps "<no tag>".
  EXPECT_FALSE(editor->editSlot(4, false));
}

// Of 40 characters typed into the description box, the first 31 are kept.
TEST_F(MeshEditToolsTest, ADescriptionIsCutTo31Characters) {
  DetailMapEntry entry{};
  entry.tagId = kNoTagId;
  script.push_back([] {
    // Shift+Tab from the list goes back to the description box.
    PostKeyEvent(kKeyShift, 1);
    PostKeyEvent(kKeyTab, 1);
    PostKeyEvent(kKeyTab, 0);
    PostKeyEvent(kKeyShift, 0);
  });
  script.push_back([] {
    // Forty 'd's, nine more than the description keeps.
    for (char c : std::string(40, 'd')) PostCharEvent(c, 1);
  });
  script.push_back([] {
    PostKeyEvent(kKeyEnter, 1);
    PostKeyEvent(kKeyEnter, 0);
  });
  EXPECT_TRUE(EditDetailMapEntry(&entry));
  EXPECT_EQ(std::string(entry.description), std::string(31, 'd'));
}

// setHighlightPalette takes 256 RGB triples but writes only the first 128 to res/dtex.act.
TEST_F(MeshEditToolsTest, ImportingAPaletteWrites128Colours) {
  uint8_t colours[768];
  // Each byte is i * 7 cut to 8 bits, so byte 600 of entry 200 is 4200 mod 256 = 104.
  for (int i = 0; i < 768; ++i) colours[i] = uint8_t(i * 7);
  editor->setDirty(false);
  editor->setHighlightPalette(colours);
  EXPECT_TRUE(editor->isDirty());
  // The live palette keeps entry 200 although the file holds 128 entries.
  EXPECT_EQ(editor->model().highlightPalette()[200][0], uint8_t(600 * 7));
  uint8_t read[768];
  uint32_t count = 0;
  ASSERT_TRUE(ReadColorTable("res/dtex.act", read, &count));
  EXPECT_EQ(count, 128u);
  // 384 bytes are the 128 stored triples; the byte after them reads 0.
  EXPECT_EQ(0, std::memcmp(read, colours, 384));
  EXPECT_EQ(read[128 * 3], 0);
  // The tools-menu command takes an .act file chosen in the dialog.
  for (int i = 0; i < 768; ++i) colours[i] = uint8_t(255 - i % 256);
  ASSERT_TRUE(WriteColorTable(game + "mine.act", colours, 256));
  scriptDialogs({game + "mine.act"});
  editor->runToolCommand(kMeshImportClut);
  EXPECT_EQ(editor->model().highlightPalette()[5][0], 255 - 15);
}

// ---- detail layers as images ------------------------------------------------------------------

TEST_F(MeshEditToolsTest, ExportedLayersImportBackExactly) {
  // Vertex values stay in 0..127, triangle element 0 in 0..99 and element 1 in 0..126, all varying
  // with both row and column.
  for (int r = 0; r < 64; ++r)
    for (int c = 0; c < 64; ++c) {
      editor->model().vertexLayer()->at(c, r) = uint8_t((c * 3 + r) % 128);
      editor->model().triangleLayer()->at(c, r, 0) = uint8_t((c + r * 5) % 100);
      editor->model().triangleLayer()->at(c, r, 1) = uint8_t((c * r) % 127);
    }
  // Copies the live layers into their backups, so the backup comparisons after import have a known
  // start.
  editor->model().commitLayers();
  const std::vector<uint8_t> vertices = editor->model().vertexLayer()->cells, triangles = editor->model().triangleLayer()->cells;
  // The save dialog's filter: 0 BMP, 1 PNG, 2 TIFF.
  struct Case {
    const char* file;
    int filter;
    int exportCommand, importCommand;
  } cases[] = {{"v.png", 1, kMeshExportVertex, kMeshImportVertex},
               {"t.png", 1, kMeshExportTriangle, kMeshImportTriangle},
               {"t.bmp", 0, kMeshExportTriangle, kMeshImportTriangle},
               {"v.tiff", 2, kMeshExportVertex, kMeshImportVertex}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = game + c.file;
    // The first line answers the save dialog, with its filter index after a tab; the second
    // answers the open dialog of the import.
    scriptDialogs({path + "\tfilter=" + std::to_string(c.filter), path});
    editor->runToolCommand(c.exportCommand);
    // boxes[0] is streamed only when the expectation fails, that is when boxes is not empty.
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    ASSERT_TRUE(std::filesystem::exists(path));
    DiskFile file(path);
    file.kind = kFileKindImage;
    ASSERT_TRUE(file.probe());
    // 512 pixels for 64 cells: each cell is an 8 x 8 block.
    EXPECT_EQ(file.image.width, 512u);
    EXPECT_EQ(file.image.height, 512u);
    // Both layers are zeroed so that only the import can bring the values back.
    std::fill(editor->model().vertexLayer()->cells.begin(), editor->model().vertexLayer()->cells.end(), 0);
    std::fill(editor->model().triangleLayer()->cells.begin(), editor->model().triangleLayer()->cells.end(), 0);
    // A history entry that the import must clear, which undo() returning 0 below confirms.
    editor->model().history().add(new NullAction, 1);
    editor->runToolCommand(c.importCommand);
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    if (c.importCommand == kMeshImportVertex) {
      EXPECT_EQ(editor->model().vertexLayer()->cells, vertices);
      EXPECT_EQ(editor->model().vertexBackup()->cells, vertices);
    } else {
      EXPECT_EQ(editor->model().triangleLayer()->cells, triangles);
      EXPECT_EQ(editor->model().triangleBackup()->cells, triangles);
    }
    EXPECT_EQ(editor->model().undo(), 0);  // the import cleared the history
    // An import restores one layer only; the other is reset here, with the backups, before the
    // next case.
    editor->model().vertexLayer()->cells = vertices;
    editor->model().triangleLayer()->cells = triangles;
    editor->model().commitLayers();
  }
}

// A greyscale PNG made by ImageMagick (not by the exporter) from a PGM.
std::string WriteGreyPng(const std::string& path, int w, int h, const std::function<uint8_t(int, int)>& pixel) {
  // The PGM is written beside the PNG and closed at the end of the block, before convert reads it.
  const std::string pgm = path + ".pgm";
  {
    std::ofstream out(pgm, std::ios::binary);
    // Binary greyscale PGM: header "P5", width, height and maximum 255, then w * h bytes row by
    // row.
    out << "P5\n" << w << " " << h << "\n255\n";
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out.put(char(pixel(x, y)));
  }
  // color-type=0 with depth 8 asks for an 8-bit greyscale PNG.
  const std::string command = "convert '" + pgm + "' -define png:color-type=0 -depth 8 '" + path + "'";
  // A failed conversion is recorded but the path is still returned.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return path;
}

TEST_F(MeshEditToolsTest, BadImagesAreRefusedAndLeaveTheLayers) {
  // A non-zero value, committed, so an unchanged layer can be told from a cleared one.
  editor->model().vertexLayer()->at(3, 3) = 9;
  editor->model().commitLayers();
  const std::vector<uint8_t> before = editor->model().vertexLayer()->cells;
  const std::string broken = game + "broken.png";
  {
    std::ofstream out(broken, std::ios::binary);
    // A real PNG signature followed by too few bytes.
    out << "\x89PNG\r\n\x1a\nnot really";
  }
  const std::string small = game + "small.png";
  DiskFile smallFile(small);
  smallFile.kind = kFileKindImage;
  smallFile.format = kFileFormatPng;
  // Right format, wrong size: 8 x 8 against the 512 x 512 expected.
  smallFile.image.allocate(8, 8, kFormatColorIndex, nullptr);
  smallFile.image.setPalette(256, &editor->model().highlightPalette()[0][0], false);
  ASSERT_TRUE(smallFile.save());
  const std::string rgb = game + "rgb.png";
  DiskFile rgbFile(rgb);
  rgbFile.kind = kFileKindImage;
  rgbFile.format = kFileFormatPng;
  // Right size, wrong format: RGB.
  rgbFile.image.allocate(512, 512, kFormatRGB, nullptr);
  ASSERT_TRUE(rgbFile.save());
  struct Case {
    std::string path;
    int command;
    std::string box;
  } cases[] = {
      {broken, kMeshImportVertex,
       "Error|Unable to read the file '" + broken + "': the file ends before the data it declares.|OK"},
      {small, kMeshImportVertex, "Error|Image dimensions (8,8) do not match mesh dimensions (512,512)|OK"},
      {small, kMeshImportTriangle, "Error|Image dimensions (8,8) do not match expected dimensions (512,512)|OK"},
      {rgb, kMeshImportTriangle, "Error|Image must be 8-bit paletted or greyscale.|OK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    scriptDialogs({c.path});
    // One answer for the error box each case shows.
    answers.push_back({0});
    editor->runToolCommand(c.command);
    EXPECT_EQ(boxes, std::vector<std::string>{c.box});
    // Cleared so the next case is compared with its own box only.
    boxes.clear();
    EXPECT_EQ(editor->model().vertexLayer()->cells, before);
  }
  // Cancelling the dialog does nothing.
  scriptDialogs({"cancel"});
  editor->runToolCommand(kMeshImportVertex);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(MeshEditToolsTest, AMixedGreyImageImportsTheMajorityAndKeepsThePalette) {
  uint8_t palette[256][3];
  // Copied to show the grey import leaves the palette alone.
  std::memcpy(palette, editor->model().highlightPalette(), sizeof palette);
  editor->model().slot(6).locked = true;
  // Slot 6 is locked, so this vertex should survive an import.
  editor->model().vertexLayer()->at(63, 1) = 6;  // locked: kept
  editor->model().commitLayers();
  // Mirrored: grid column c is image block 63 - c. Block of vertex (0, 0):
  // 32 pixels of 3 and 32 of 2; of vertex (1, 0): 200; of (63, 1): 4.
  const std::string path = WriteGreyPng(game + "grey.png", 512, 512, [](int x, int y) -> uint8_t {
    // x = 0 maps to column 63 and x = 511 to column 0.
    const int c = 63 - x / 8, r = y / 8;
    if (c == 0 && r == 0) return y % 8 < 4 ? 3 : 2;
    if (c == 1 && r == 0) return 200;
    if (c == 63 && r == 1) return 4;
    return 1;
  });
  scriptDialogs({path});
  answers.push_back({0});
  editor->runToolCommand(kMeshImportVertex);
  EXPECT_EQ(boxes, std::vector<std::string>{
                       "Partial Success|The map wasn't 100% perfect, so please carefully check the results.|OK"});
  EXPECT_EQ(editor->model().vertexLayer()->at(0, 0), 2);
  // The block of 200 comes in as 127.
  EXPECT_EQ(editor->model().vertexLayer()->at(1, 0), 127);
  // The block says 4 but the locked slot 6 is kept.
  EXPECT_EQ(editor->model().vertexLayer()->at(63, 1), 6);
  EXPECT_EQ(editor->model().vertexLayer()->at(5, 5), 1);
  EXPECT_EQ(0, std::memcmp(palette, editor->model().highlightPalette(), sizeof palette));
  // With Shift held at the last press the locked position is written too.
  boxes.clear();
  // overrideLocks set directly, as Shift at the last press would set it, so the second import
  // writes the locked vertex.
  editor->model().brush().overrideLocks = true;
  scriptDialogs({path});
  answers.push_back({0});
  editor->runToolCommand(kMeshImportVertex);
  EXPECT_EQ(editor->model().vertexLayer()->at(63, 1), 4);
}

// ---- detail maps from the terrain -------------------------------------------------------------

class MeshEditFromTerrainTest : public MeshEditToolsTest {
 protected:
  // The fixture is constructed before SetUp, which builds the mesh from spec; column 21 has
  // terrain type 5, flags 0x50.
  MeshEditFromTerrainTest() {
    // Terrain type (flags bits 4..7) = column mod 16.
    spec.flags = [](int c, int) -> uint16_t { return uint16_t((c % 16) << 4); };
  }
};

TEST_F(MeshEditFromTerrainTest, EachVertexTakesItsTerrainTypesSlot) {
  // History that the command must clear, as undo() returning 0 shows.
  editor->model().history().add(new NullAction, 1);
  script.push_back([] {
    PostKeyEvent(kKeyEnter, 1);
    PostKeyEvent(kKeyEnter, 0);
  });
  editor->runToolCommand(kMeshNewFromTerrain);
  EXPECT_EQ(editor->tool(), MeshTool::DetailMap);
  EXPECT_EQ(editor->model().undo(), 0);
  // Slot is terrain type + 1: column 21, type 5, gets slot 6; slot 0 is never used.
  for (int c = 0; c < 64; ++c) ASSERT_EQ(editor->model().vertexLayer()->at(c, 9), c % 16 + 1) << c;
  EXPECT_EQ(editor->model().vertexBackup()->cells, editor->model().vertexLayer()->cells);
  EXPECT_EQ(editor->model().triangleLayer()->at(5, 5, 1), 0);
  // Slot 7 is "grass" with 'gras', slot 5 "sloped" with 'ston'; the rest of
  // the default textures are missing here.
  EXPECT_EQ(rowText(7), " 007 ~ |igrass|p (Grass)");
  EXPECT_EQ(rowText(5), " 005 ~ |isloped|p (Stone)");
  EXPECT_EQ(rowText(1), " 001 ~ 'wate' <not found>");
  EXPECT_EQ(rowText(13), " 013 ~ <no tag>");
  EXPECT_EQ(editor->model().slot(0).entry.tagId, kNoTagId);
  // The colour of terrain type t goes to palette entry t + 1.
  EXPECT_EQ(0, std::memcmp(editor->model().highlightPalette()[11], kTerrainTypeColors[10], 3));
  EXPECT_EQ(editor->view().detailTextures, 1);
  EXPECT_TRUE(editor->isDirty());

  // Cancelled, nothing changes.
  editor->model().vertexLayer()->at(0, 0) = 9;
  script.push_back([] {
    PostKeyEvent(kKeyEscape, 1);
    PostKeyEvent(kKeyEscape, 0);
  });
  EXPECT_FALSE(editor->newDetailMapFromTerrain());
  EXPECT_EQ(editor->model().vertexLayer()->at(0, 0), 9);
}

TEST_F(MeshEditFromTerrainTest, TheDialogHasItsSizes) {
  script.push_back([] {
    // Runs while the dialog is the top modal window, then closes it with Escape.
    TerrainTypesDialog* dialog = dynamic_cast<TerrainTypesDialog*>(TopModalEntry().window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(dialog->getText(), "Automatic Detail Texturing");
    EXPECT_EQ(dialog->contentSize().x, 448);
    EXPECT_EQ(dialog->contentSize().y, 320);
    ASSERT_EQ(dialog->list->columnCount(), 2);
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(dialog->list->column(i)->width, 224);
      EXPECT_EQ(dialog->list->column(i)->flags, 0);
      EXPECT_EQ(dialog->list->column(i)->textFlags, 262);
    }
    PostKeyEvent(kKeyEscape, 1);
    PostKeyEvent(kKeyEscape, 0);
  });
  EXPECT_FALSE(editor->newDetailMapFromTerrain());
  // An empty script shows the step above ran.
  EXPECT_TRUE(script.empty());
}

}  // namespace

// ---- the root menu's "Build Dtex Add-on" ------------------------------------------------------

namespace {

// Ids of the tags the add-on would pack.
std::vector<uint32_t> AddOnIds() {
  // Ids are returned in collection order, and a failed collection prints its error.
  std::vector<Tag*> tags;
  std::string error;
  EXPECT_TRUE(CollectDtexAddOnTags(&tags, &error)) << error;
  std::vector<uint32_t> ids;
  for (Tag* tag : tags) {
    TagHeader header{};
    GetTagHeader(tag, &header);
    ids.push_back(header.tagId);
  }
  return ids;
}

TEST_F(MeshEditToolsTest, TheDtexAddOnCollectsTheTexturesPaintedHere) {
  editor->model().slot(1).entry.tagId = MakeFourCC("gras");
  editor->model().slot(2).entry.tagId = MakeFourCC("ston");
  editor->rebuildSlotList();
  // Only slot 1 is painted: the add-on holds the map and 'gras'.
  editor->model().brush().slot = 1;
  editor->model().beginStroke();
  editor->model().applyBrushToVertices(10, 10, 2);
  editor->model().endStroke();
  // Each collection follows a save, which clears the dirty flag.
  pressCtrlS();
  ASSERT_FALSE(editor->isDirty());
  EXPECT_EQ(AddOnIds(), (std::vector<uint32_t>{meshfixture::kColorMapId, MakeFourCC("gras")}));
  // A fill of the triangle layer with slot 2 brings 'ston' in.
  editor->model().brush().slot = 2;
  // Slot 2 has held 'ston' since the start, yet 'ston' enters the add-on only once the fill uses
  // slot 2.
  editor->model().fillTriangles(30.2f, 30.7f);
  pressCtrlS();
  EXPECT_EQ(AddOnIds(),
            (std::vector<uint32_t>{meshfixture::kColorMapId, MakeFourCC("gras"), MakeFourCC("ston")}));
  // Undone and saved, 'ston' is gone again.
  EXPECT_EQ(editor->model().undo(), 1);
  pressCtrlS();
  EXPECT_EQ(AddOnIds(), (std::vector<uint32_t>{meshfixture::kColorMapId, MakeFourCC("gras")}));
}

}  // namespace
