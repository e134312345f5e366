// DtexEdit: the editor of detail textures ('dtex' tags). It shows the shared
// DtexTag resource at its own size and offers, through a context menu and
// Ctrl keys, export and import of image files, copy and paste through the
// clipboard, saving, and two mean-centring filters. Unsaved changes live in
// the shared resource, so the mesh editor sees them at once; the resource
// reads and writes the body.
#pragma once

#include <cstdint>

#include "tagedit/TagEdit.h"
#include "terrainui/DtexTextures.h"

class DtexTag;
class Image;

// Context-menu item ids, in menu order.
enum DtexEditCommand : int {
  kDtexExport = 0,
  kDtexImport = 1,
  kDtexCopy = 2,
  kDtexPaste = 3,
  kDtexSave = 4,
  kDtexMeanCenterRgb = 5,
  kDtexMeanCenterLuma = 6,
};

// Largest client area the editor asks for on its own.
constexpr int kDtexEditMaxView = 512;

class DtexEdit : public TagEdit {
 public:
  explicit DtexEdit(Tag* tag);
  // Releases the resource reference.
  ~DtexEdit() override;

  DtexTag* texture() const { return dtex_; }
  // The GL texture this editor draws the resource with.
  const DtexTextures& textures() const { return textures_; }
  const char* className() const override { return "DtexEdit"; }
  // The current frame-minus-client border, plus min(texture side, 512),
  // plus the client size asked for.
  void frameSizeForClient(Point* out, Point clientSize) override;
  // The texture at its own size at the client's top-left corner.
  void draw() override;
  // Ctrl+C / Ctrl+X copy, Ctrl+E export, Ctrl+I import, Ctrl+V paste; the
  // rest goes to TagEdit (Ctrl+S).
  int onKey(Event* event) override;
  // The right button opens the context menu.
  void onMouseButton(Event* event) override;

  OpResult save() override;
  // Acquires the tag's DtexTag; with Shift held the image is moved by half
  // its size (in memory only, the editor stays clean).
  bool load() override;
  // A new local 'dtex' tag holding the 256 x 256 checkerboard.
  bool create(uint32_t group, const char* name) override;
  // Reloads the resource when others hold it, so they see the saved image.
  bool discardChanges() override;
  // Frame size 0 x 0 (the minimum then fits the texture), then shown.
  void show() override;

  // ---- commands ------------------------------------------------------------------
  void runCommand(int id);
  void exportImage();
  void importImage();
  void copyImage();
  void pasteImage();
  void meanCenter(bool byBrightness);
  // Replaces the image (the Codex is told), marks the editor dirty and
  // sizes the window to the texture.
  void applyImage(const uint8_t* rgb, int width, int height);

 private:
  // Takes the resource's tag (with the editor's reference) and header.
  void adoptResourceTag();
  // Drops the resource reference, and its texture unless the resource is
  // next, the one the editor takes now.
  void releaseTexture(const DtexTag* next = nullptr);

  DtexTag* dtex_ = nullptr;
  DtexTextures textures_;
};

// True for a GL_RGB image whose sides are non-zero powers of two that the
// tag can store (at most 2048); otherwise an "Error" box ("Image must be 24
// bit RGB.", the powers-of-two text or the size limit) and false. Paste and
// the new texture from the clipboard refuse sizes the same way.
bool CheckDetailTextureImage(const Image& header);

// The root menu's "New Detail Texture From Image File" and "... From
// Clipboard": a new detail texture named through PromptNewTag and saved at
// once. The new editor, or null when cancelled or failed.
DtexEdit* NewDetailTextureFromFile();
DtexEdit* NewDetailTextureFromClipboard();

// Registers DtexEdit for 'dtex', DmapEdit for 'dmap' and MeshEdit for 'mesh'
// (RegisterTagEditor; see tagedit/BuiltInEditors.h).
void RegisterTerrainEditors();
