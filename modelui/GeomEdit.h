// GeomEdit: the viewer of geometry tags ('geom'). Reads the geometry, turns
// it into a textured display mesh and shows it in a ModelView with pan,
// orbit and zoom drag buttons along the top right and a line of statistics.
// Its context menu resets the view or exports the model as a LightWave
// object. It never changes the tag: it is never dirty and saves nothing.
#pragma once

#include <memory>

#include "models/Geometry.h"
#include "models/TexturedMesh.h"
#include "modelui/ModelView.h"
#include "tagedit/TagEdit.h"

class Menu;
class ViewTransformButton;

// Context menu commands.
enum GeomEditCommand : int {
  kGeomResetView = 0,
  kGeomExportLwo = 1,
};

class GeomEdit : public TagEdit {
 public:
  // Empty until readBody.
  explicit GeomEdit(Tag* tag);
  // Deletes the view with its GL textures, the geometry and the display mesh.
  ~GeomEdit() override;

  const char* className() const override { return "GeomEdit"; }
  // Buttons right-aligned along the top: zoom at width - 15, rotate at
  // width - 30, pan at width - 45.
  void onResized() override;
  // The model in perspective, then the statistics text flat.
  void draw() override;
  // A right-button press opens the context menu at the mouse.
  void onMouseButton(Event* event) override;
  // Reads the geometry; on success builds the mesh, the view and the
  // buttons, resets the view and sizes the window 400 x 400.
  bool readBody(FILE* stream, TagHeader* header) override;
  // A viewer: writes nothing, touches no file, succeeds.
  OpResult save() override;

  // Camera on the display mesh's bounding box: unrotated, 1.5 diagonals
  // from its centre; redraws.
  void resetView();
  // The context menu: "Reset View" (0), "Export LWO..." (1); the caller
  // closes it.
  Menu* buildContextMenu();
  // Runs a context menu command (GeomEditCommand); other ids do nothing.
  void runCommand(int id);
  // "Triangles: %d\nVertices: %d\nMaterials: %d\n".
  std::string statisticsText() const;

  Geometry* geometry() const { return geometry_.get(); }
  TexturedMesh* displayMesh() const { return displayMesh_.get(); }
  ModelView* view() const { return view_.get(); }
  ViewTransformButton* panButton() const { return panButton_; }
  ViewTransformButton* rotateButton() const { return rotateButton_; }
  ViewTransformButton* zoomButton() const { return zoomButton_; }

 private:
  // Gives every texture with an image its GL texture (needs GL).
  void uploadTextures();

  std::unique_ptr<Geometry> geometry_;
  std::unique_ptr<TexturedMesh> displayMesh_;
  std::unique_ptr<ModelView> view_;
  ViewTransformButton* panButton_ = nullptr;
  ViewTransformButton* rotateButton_ = nullptr;
  ViewTransformButton* zoomButton_ = nullptr;
  bool texturesUploaded_ = false;
};
