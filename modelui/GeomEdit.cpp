/*
 * A read-only viewer for geometry tags. readBody parses the tag into a Geometry, builds a
 * TexturedMesh from it and hands that mesh to a ModelView, which three drag buttons steer. draw
 * uploads the mesh textures to GL on the first GL frame, then draws the model and a statistics
 * overlay. A right click opens a menu whose choice goes to runCommand. Until a read succeeds,
 * every pointer member is null, so layout, view reset and drawing do nothing.
 */
#include "modelui/GeomEdit.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/FileTypes.h"
#include "imageui/FileChooser.h"
#include "models/CodexTextureSource.h"
#include "modelui/LwoConversion.h"
#include "modelui/ModelMessages.h"
#include "modelui/ViewTransformButton.h"
#include "toolkit/Menu.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/Render.h"
#include "toolkit/ResultBox.h"

namespace {

// Skin images of the drag buttons: normal, pressed, disabled.
constexpr int kPanImages[3] = {28, 30, 29};
constexpr int kRotateImages[3] = {35, 37, 36};
constexpr int kZoomImages[3] = {78, 80, 79};
constexpr int kButtonSide = 15;
// Multi-line with a drop shadow.
constexpr int kStatisticsTextFlags = 262;

}  // namespace

GeomEdit::GeomEdit(Tag* tag) : TagEdit(tag) {}

GeomEdit::~GeomEdit() {
  // The view goes first: its mesh list points at the display mesh, and its GL textures are keyed
  // by that mesh's textures.
  view_.reset();
  geometry_.reset();
  displayMesh_.reset();  // its destructor destroys the textures
}

bool GeomEdit::readBody(FILE* stream, TagHeader* header) {
  // The tag is parsed into a fresh Geometry, so a failed read leaves the current geometry, mesh,
  // view and buttons as they were.
  auto geometry = std::make_unique<Geometry>();
  if (!stream || !header || !geometry->read(stream, *header)) return false;

  // A second read replaces everything the first one made.
  closeChildren();
  // The buttons were closed as children just above; clearing the pointers keeps onResized from
  // moving a closed button before the new ones exist.
  panButton_ = rotateButton_ = zoomButton_ = nullptr;
  // The old view is destroyed before the mesh it points at.
  view_.reset();
  displayMesh_.reset();
  geometry_ = std::move(geometry);
  CodexTextureSource textures;
  displayMesh_ = geometry_->buildDisplayMesh(&textures);
  // An empty mesh keeps displayMesh_ non-null, so statistics, resetView and export still work,
  // showing zero counts.
  if (!displayMesh_) displayMesh_ = std::make_unique<TexturedMesh>();
  // The new mesh's textures have no GL names yet, so the next GL draw uploads them.
  texturesUploaded_ = false;
  view_ = std::make_unique<ModelView>(this);
  view_->addMesh(displayMesh_.get());

  panButton_ = new ViewTransformButton(this, view_.get(), &ModelView::pan, "Pan", kPanImages[0], kPanImages[1],
                                       kPanImages[2]);
  rotateButton_ = new ViewTransformButton(this, view_.get(), &ModelView::rotate, "Rotate", kRotateImages[0],
                                          kRotateImages[1], kRotateImages[2]);
  zoomButton_ = new ViewTransformButton(this, view_.get(), &ModelView::zoom, "Zoom", kZoomImages[0],
                                        kZoomImages[1], kZoomImages[2]);
  resetView();
  setSize(400, 400);
  onResized();
  return true;
}

OpResult GeomEdit::save() { return OpResult::Done(); }

void GeomEdit::onResized() {
  const int w = clientWidth();
  // For a client width of 400 this gives zoom at x 385, rotate at 370 and pan at 355.
  if (zoomButton_) zoomButton_->moveTo(w - kButtonSide, 0);
  if (rotateButton_) rotateButton_->moveTo(w - 2 * kButtonSide, 0);
  if (panButton_) panButton_->moveTo(w - 3 * kButtonSide, 0);
}

void GeomEdit::resetView() {
  if (!view_ || !displayMesh_) return;
  const float* lo = displayMesh_->boundsMin;
  const float* hi = displayMesh_->boundsMax;
  float centre[3] = {0, 0, 0};
  double squared = 0;
  // Example: for a box from (0,0,0) to (3,4,0), squared is 25 and the diagonal is 5. The distance
  // is then 7.5 and the centre is (1.5,2,0). An empty mesh gives distance 0 at the origin. The
  // arithmetic is done in doubles to hold precision on large boxes.
  if (displayMesh_->vertices.length != 0) {  // an empty mesh has no box
    for (int k = 0; k < 3; ++k) {
      const double side = static_cast<double>(hi[k]) - lo[k];
      squared += side * side;
      centre[k] = static_cast<float>((static_cast<double>(lo[k]) + hi[k]) / 2);
    }
  }
  // These setters also set the base values, so the next drag starts from the reset camera.
  view_->setRotation(0, 0, 0);
  view_->setDistance(static_cast<float>(1.5 * std::sqrt(squared)));
  view_->setTarget(centre[0], centre[1], centre[2]);
  invalidate(false);
}

std::string GeomEdit::statisticsText() const {
  const TexturedMesh* m = displayMesh_.get();
  char text[128];
  std::snprintf(text, sizeof text, "Triangles: %d\nVertices: %d\nMaterials: %d\n",
                m ? static_cast<int>(m->triangles.length) : 0, m ? static_cast<int>(m->vertices.length) : 0,
                m ? static_cast<int>(m->textures.size()) : 0);
  return text;
}

void GeomEdit::uploadTextures() {
  if (texturesUploaded_ || !displayMesh_ || !view_) return;
  for (auto& texture : displayMesh_->textures) {
    // A mesh texture that already has a GL name is not made again.
    if (!texture || view_->textureName(texture.get()) != 0) continue;
    const std::vector<uint8_t> rgba = MeshTextureRGBA(*texture);
    // A texture with no RGBA data gets no GL texture; its triangles draw untextured, because
    // textureName gives 0.
    if (rgba.empty()) continue;
    view_->glTexture(texture.get()).create(rgba.data(), GL_RGBA, static_cast<int>(texture->image.width),
                                           static_cast<int>(texture->image.height), 1, 0);
  }
  texturesUploaded_ = true;  // not before: a texture that ran out of memory is made at the next draw
}

void GeomEdit::draw() {
  if (!view_) return;
  // In headless rendering no GL call is made: textures stay unuploaded, and only the statistics
  // pass draws.
  const bool gl = !IsHeadlessRendering();
  beginDraw(1, true);
  if (gl) {
    uploadTextures();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    view_->draw();
    // Culling is switched off again so that drawing after the model is not culled.
    glDisable(GL_CULL_FACE);
  }
  EndDraw();
  beginDraw(1, false);
  const Rect r = localClientRect();
  drawText(&r, 0, statisticsText().c_str(), kStatisticsTextFlags);
  EndDraw();
}

void GeomEdit::onMouseButton(Event* e) {
  // Only a right-button press opens the menu; releases and other buttons are ignored.
  if (!e->isRightButton() || !e->buttonPressed()) return;
  Menu* menu = buildContextMenu();
  // The chosen id goes to runCommand, where any id other than the two commands has no effect.
  const int id = menu->popup(e->position());
  menu->close();
  runCommand(id);
}

Menu* GeomEdit::buildContextMenu() {
  Menu* menu = new Menu(false);
  menu->addItem("Reset View", nullptr, kGeomResetView, true);
  menu->addItem("Export LWO...", nullptr, kGeomExportLwo, true);
  return menu;
}

void GeomEdit::runCommand(int id) {
  if (id == kGeomResetView) {
    resetView();
  } else if (id == kGeomExportLwo && displayMesh_) {
    std::string folder;
    // A cancelled folder dialog exports nothing.
    if (!ChooseFolder("Choose a destination folder", &folder, nullptr, kFileKindModel, nullptr)) return;
    // The header name is a fixed-size array that may fill its whole length with no terminator, so
    // strnlen bounds it to the array size.
    const std::string name(header_.name, strnlen(header_.name, sizeof header_.name));
    // A failure says which file and why; the old file stays as it was.
    ExportLwo(*displayMesh_, folder, name);
  }
}
