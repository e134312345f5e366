// The geometry viewer on the headless window system: registration and
// loading, the camera it opens with, its buttons and their drags, the
// context menu commands, and that it never writes the tag.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "../tagedit/EditorTestSupport.h"
#include "GeomFixture.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "modelui/GeomEdit.h"
#include "modelui/ModelEditors.h"
#include "modelui/ViewTransformButton.h"
#include "platform/NativeDialogs.h"
#include "tagedit/TagEditorRegistry.h"
#include "toolkit/Menu.h"
#include "toolkit/WindowSystem.h"

namespace {

// The group and id of the one tag each test writes; open() finds the tag again by this pair after
// the folder poll.
constexpr uint32_t kGeom = MakeFourCC("geom");
constexpr uint32_t kId = MakeFourCC("rock");
// Expected angles are written with it: a rotate drag of 256 pixels is one full turn, so 32 pixels
// make pi / 4.
constexpr float kPi = 3.14159265358979f;

class GeomEditTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    // Registered after the base setup so that OpenTagEditor finds an editor for the geometry
    // group.
    RegisterModelEditors();
  }
  void TearDown() override {
    // Every test leaves the dialogs answering cancel, so a script set by the export test is not
    // read by anything that asks during teardown or later in the process.
    setenv("VARN_DIALOGS", "cancel", 1);
    EditorTest::TearDown();
  }
  // Writes the tag and opens it in its editor.
  GeomEdit* open(const fixture::Bytes& body) {
    // The path is kept so NeverWritesTheTag can compare the file's bytes; the poll indexes the new
    // file before FindTag looks for it.
    path = writeLocal("geometries", "Rock", kGeom, kId, body);
    PollLocalFolder(1);
    Tag* tag = FindTag(kGeom, kId);
    EXPECT_NE(tag, nullptr);
    // A missing tag or a refused editor gives nullptr, which the load-failure test expects and the
    // other tests stop on.
    if (!tag) return nullptr;
    TagEdit* editor = OpenTagEditor(tag);
    if (!editor) return nullptr;
    // The class name is checked because the static_cast below does not check it.
    EXPECT_STREQ(editor->className(), "GeomEdit");
    return static_cast<GeomEdit*>(editor);
  }
  std::string path;
};

TEST_F(GeomEditTest, OpensOnTheModelWithTheCameraOnItsBox) {
  GeomEdit* editor = open(geomfixture::TriangleBody());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->frameWidth(), 400);
  EXPECT_EQ(editor->frameHeight(), 400);
  EXPECT_FALSE(editor->isDirty());
  EXPECT_STREQ(editor->getText(), "Rock");
  ASSERT_NE(editor->displayMesh(), nullptr);
  EXPECT_EQ(editor->displayMesh()->boundsMax[0], 3.0f);
  EXPECT_EQ(editor->displayMesh()->boundsMax[1], 4.0f);
  ModelView* view = editor->view();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->meshes.length, 1u);
  EXPECT_EQ(view->meshes[0], editor->displayMesh());
  EXPECT_EQ(view->owner, editor);
  // The target is the middle of the fixture's bounds, (0 + 3) / 2 and (0 + 4) / 2, and the camera
  // starts unrotated at distance 7.5.
  EXPECT_NEAR(view->distance, 7.5f, 1e-6);
  EXPECT_NEAR(view->target[0], 1.5f, 1e-6);
  EXPECT_NEAR(view->target[1], 2.0f, 1e-6);
  EXPECT_NEAR(view->target[2], 0.0f, 1e-6);
  EXPECT_EQ(view->yaw, 0.0f);
  EXPECT_EQ(view->pitch, 0.0f);
  EXPECT_EQ(view->roll, 0.0f);
  const int vp[4] = {0, 0, 400, 400};
  // The second argument is the window height; the setup fills eyeOffset from the distance and the
  // rotation.
  view->setupCameraFor(vp, 400);
  EXPECT_NEAR(view->eyeOffset[2], -7.5f, 1e-6);  // looking along the unrotated axis
  // The counts match the fixture: one triangle, its three vertices and one material.
  EXPECT_EQ(editor->statisticsText(), "Triangles: 1\nVertices: 3\nMaterials: 1\n");
}

TEST_F(GeomEditTest, ButtonsSitAlongTheTopRight) {
  GeomEdit* editor = open(geomfixture::TriangleBody());
  ASSERT_NE(editor, nullptr);
  struct Case {
    ViewTransformButton* button;
    const char* text;
    // The skin image numbers currentImage should give while the button is idle, held and disabled.
    int normal, pressed, disabled;
  } cases[] = {
      {editor->panButton(), "Pan", 28, 30, 29},
      {editor->rotateButton(), "Rotate", 35, 37, 36},
      {editor->zoomButton(), "Zoom", 78, 80, 79},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.button, nullptr);
    EXPECT_EQ(c.button->parent(), editor);
    EXPECT_STREQ(c.button->className(), "ViewTransformButton");
    EXPECT_STREQ(c.button->getText(), c.text);
    EXPECT_EQ(c.button->frameWidth(), 15);
    EXPECT_EQ(c.button->frameHeight(), 15);
    EXPECT_EQ(c.button->currentImage(), c.normal);
    c.button->state = kButtonHeldOff;
    EXPECT_EQ(c.button->currentImage(), c.pressed);
    c.button->setEnabled(false);
    EXPECT_EQ(c.button->currentImage(), c.disabled);
    c.button->setEnabled(true);
    // State and enabling are put back so that each button is idle again for the layout checks
    // below.
    c.button->state = kButtonOff;
  }
  editor->setClientSize(300, 200);
  EXPECT_EQ(editor->clientWidth(), 300);
  // Each button is 15 wide and the three are packed against the right edge: zoom at 300 - 15 =
  // 285, rotate at 270 and pan at 255, all at top 0.
  EXPECT_EQ(editor->panButton()->rect().left, 255);
  EXPECT_EQ(editor->rotateButton()->rect().left, 270);
  EXPECT_EQ(editor->zoomButton()->rect().left, 285);
  EXPECT_EQ(editor->zoomButton()->rect().top, 0);
}

TEST_F(GeomEditTest, ADragAccumulatesOffsetsInRelativeMode) {
  GeomEdit* editor = open(geomfixture::TriangleBody());
  ASSERT_NE(editor, nullptr);
  ViewTransformButton* rotate = editor->rotateButton();
  tk::SignalProbe probe("rotate");
  tk::g_log.clear();
  // The probe logs into tk::g_log if clicked fires; the end of the drag checks that it never does.
  rotate->clicked.connect(&probe, &tk::SignalProbe::onClicked);
  rotate->onMouseDrag(Point{5, 5}, Point{5, 5}, CapturePhase::Start);
  EXPECT_TRUE(TheWindowSystem().relativeMouse);
  EXPECT_EQ(rotate->state, kButtonHeldOff);
  // The second points are offsets that add up: x is 10 + 22 = 32 and y is 0 + 4 = 4.
  rotate->onMouseDrag(Point{5, 5}, Point{10, 0}, CapturePhase::Move);
  rotate->onMouseDrag(Point{5, 5}, Point{22, 4}, CapturePhase::Move);
  EXPECT_EQ(rotate->dragX, 32);
  EXPECT_EQ(rotate->dragY, 4);
  ModelView* view = editor->view();
  // The yaw is baseYaw - 32 * 2 pi / 256 = -pi / 4 and the pitch 4 * 2 pi / 256; the base does not
  // move until release.
  EXPECT_NEAR(view->yaw, -kPi / 4, 1e-5);
  EXPECT_NEAR(view->pitch, 4 * 2 * kPi / 256, 1e-5);
  EXPECT_EQ(view->baseYaw, 0.0f);
  // Release gives the pointer back, lets the button go and commits the rotation as the new base.
  rotate->onMouseDrag(Point{5, 5}, Point{300, 300}, CapturePhase::Release);
  EXPECT_FALSE(TheWindowSystem().relativeMouse);
  EXPECT_EQ(rotate->state, kButtonOff);
  EXPECT_NEAR(view->baseYaw, -kPi / 4, 1e-5);
  EXPECT_TRUE(tk::g_log.empty()) << "the drag buttons never fire";
  // The next drag starts from zero offsets and the committed rotation.
  rotate->onMouseDrag(Point{}, Point{}, CapturePhase::Start);
  // -32 pixels taken from the committed -pi / 4 turn the view back to 0.
  rotate->onMouseDrag(Point{}, Point{-32, 0}, CapturePhase::Move);
  EXPECT_NEAR(view->yaw, 0, 1e-5);
  rotate->onMouseDrag(Point{}, Point{}, CapturePhase::Release);
}

TEST_F(GeomEditTest, ResetViewAfterAZoomKeepsTheFarPlane) {
  GeomEdit* editor = open(geomfixture::TriangleBody());
  ASSERT_NE(editor, nullptr);
  ModelView* view = editor->view();
  view->setDistance(50000);
  ViewTransformButton* zoom = editor->zoomButton();
  zoom->onMouseDrag(Point{}, Point{}, CapturePhase::Start);
  zoom->onMouseDrag(Point{}, Point{64, 0}, CapturePhase::Move);
  zoom->onMouseDrag(Point{}, Point{}, CapturePhase::Release);
  // 64 pixels double the distance twice, 50000 * 4 = 200000, and the far plane is twice that.
  EXPECT_NEAR(view->distance, 200000, 1);
  EXPECT_NEAR(view->farPlane, 400000, 1);
  view->rotate(10, 10);
  // Reset puts back the opening distance and rotation but leaves the far plane where the zoom
  // pushed it.
  editor->runCommand(kGeomResetView);
  EXPECT_NEAR(view->distance, 7.5f, 1e-6);
  EXPECT_EQ(view->yaw, 0.0f);
  EXPECT_NEAR(view->farPlane, 400000, 1);
}

TEST_F(GeomEditTest, ClosingDuringADragGivesThePointerBack) {
  GeomEdit* editor = open(geomfixture::TriangleBody());
  ASSERT_NE(editor, nullptr);
  // The drag starts first, so the window system is in relative mouse mode when the editor closes.
  editor->panButton()->onMouseDrag(Point{}, Point{}, CapturePhase::Start);
  EXPECT_TRUE(TheWindowSystem().relativeMouse);
  editor->close();
  flush();
  EXPECT_FALSE(TheWindowSystem().relativeMouse);
}

TEST_F(GeomEditTest, ExportWritesTheObjectIntoTheChosenFolder) {
  GeomEdit* editor = open(geomfixture::TriangleBody());
  ASSERT_NE(editor, nullptr);
  const std::string out = game + "out/";
  std::filesystem::create_directories(out);
  const std::string script = game + "dialogs.txt";
  // The script answers the three exports in turn: the folder, the folder again, then cancel.
  ASSERT_TRUE(fixture::WriteFile(script, fixture::Text(out + "\n" + out + "\ncancel\n")));
  setenv("VARN_DIALOGS", ("script:" + script).c_str(), 1);
  OsResetDialogScript();
  editor->runCommand(kGeomExportLwo);
  EXPECT_EQ(listFolder(out), std::vector<std::string>{"Rock.lwo"});
  EXPECT_GT(std::filesystem::file_size(out + "Rock.lwo"), 12u);
  EXPECT_TRUE(boxes.empty());

  // A full disk (a file-size limit here): the old object stays byte for
  // byte, and the box names the file and the reason.
  ASSERT_TRUE(fixture::WriteFile(out + "Rock.lwo", fixture::Text("old object")));
  // The queued answer for the error box that the failing export shows.
  answers.push_back({0});
  struct rlimit before;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  // With SIGXFSZ ignored, a write past the 8-byte RLIMIT_FSIZE fails with EFBIG instead of ending
  // the process.
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = {8, before.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  editor->runCommand(kGeomExportLwo);
  // The limit and the handler are restored straight after the command and before any check, so
  // later reads and writes run unlimited.
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, oldHandler);
  // A box is recorded as its title, text and buttons joined by bars.
  EXPECT_EQ(boxes, std::vector<std::string>{"Error|LWO creation failed.\n'" + out + "Rock.lwo': " +
                                             std::strerror(EFBIG) + "|OK"});
  EXPECT_EQ(fixture::ReadFile(out + "Rock.lwo"), fixture::Text("old object"));

  editor->runCommand(kGeomExportLwo);  // cancelled: nothing more is written
  EXPECT_EQ(listFolder(out), std::vector<std::string>{"Rock.lwo"});
}

TEST_F(GeomEditTest, NeverWritesTheTag) {
  GeomEdit* editor = open(geomfixture::TriangleBody());
  ASSERT_NE(editor, nullptr);
  const fixture::Bytes before = readFile(path);
  // Ctrl+S and saveChanges both report success, while the file stays the same byte for byte and no
  // box appears.
  pressCtrlS();
  EXPECT_FALSE(editor->isDirty());
  EXPECT_TRUE(editor->saveChanges());
  EXPECT_EQ(readFile(path), before);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(GeomEditTest, AnUnreadableBodyFailsTheLoad) {
  // Two cut copies of the good body: its first 100 bytes, and all of it but the last 10.
  fixture::Bytes body = geomfixture::TriangleBody();
  struct Case {
    const char* what;
    fixture::Bytes bytes;
  } cases[] = {
      {"truncated header", fixture::Bytes(body.begin(), body.begin() + 100)},
      {"table past the end", fixture::Bytes(body.begin(), body.end() - 10)},
  };
  for (const Case& c : cases) {
    // Each case queues an answer for the load error box; open() rewrites the same path every time.
    answers.push_back({0});
    EXPECT_EQ(open(c.bytes), nullptr) << c.what;
    ASSERT_FALSE(boxes.empty()) << c.what;
    EXPECT_NE(boxes.back().find("The tag could not be loaded."), std::string::npos) << c.what;
    flush();
  }
}

TEST_F(GeomEditTest, TheContextMenuOffersResetAndExport) {
  GeomEdit* editor = open(geomfixture::TriangleBody());
  ASSERT_NE(editor, nullptr);
  Menu* menu = editor->buildContextMenu();
  std::vector<std::string> entries;
  // Each entry is recorded as its command id, its text and whether it is disabled.
  for (MenuItem* e = menu->firstEntry(); e; e = e->nextEntry())
    entries.push_back(std::to_string(e->userTag()) + " " + e->getText() + (e->isEnabled() ? "" : " (off)"));
  menu->close();
  EXPECT_EQ(entries, (std::vector<std::string>{"0 Reset View", "1 Export LWO..."}));
  editor->runCommand(7);  // unknown ids do nothing
  EXPECT_NEAR(editor->view()->distance, 7.5f, 1e-6);
}

TEST_F(GeomEditTest, LeftClicksOpenNoMenu) {
  GeomEdit* editor = open(geomfixture::TriangleBody());
  ASSERT_NE(editor, nullptr);
  Event e = Event::mouseButton(0, 1);
  // layer1 can be null, in which case the count is taken as 0; an unchanged count means no menu
  // window was added.
  const uint32_t before = TheWindowSystem().layer1 ? TheWindowSystem().layer1->childCount() : 0;
  editor->onMouseButton(&e);
  EXPECT_EQ(TheWindowSystem().layer1 ? TheWindowSystem().layer1->childCount() : 0, before);
}

}  // namespace
