/*
 * Runs the detail-texture editor window and the two commands that make a new detail texture from a
 * file or the clipboard. The editor holds one reference to a shared DtexTag resource, taken in
 * load or create and dropped in releaseTexture. It draws that resource through a DtexTextures
 * cache that uploads again once the pixels change. Imports, pastes and new textures pass through
 * applyImage, and the two menu filters edit the pixels in place; both paths mark the editor dirty
 * and redraw. Files must be 24-bit RGB, and images from either source need power-of-two sides no
 * larger than kDetailImageMaxSide.
 */
#include "terrainui/DtexEdit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include <GL/gl.h>

#include "codex/CodexIndex.h"
#include "core/FileSystem.h"
#include "images/DiskFile.h"
#include "images/Image.h"
#include "imageui/FileChooser.h"
#include "platform/Alerts.h"
#include "platform/Clipboard.h"
#include "tagedit/BuiltInEditors.h"
#include "tagedit/TagEditorRegistry.h"
#include "terrain/DetailImage.h"
#include "terrain/DetailTextureOps.h"
#include "terrain/DtexTag.h"
#include "terrainui/DmapEdit.h"
#include "terrainui/MeshEdit.h"
#include "toolkit/Event.h"
#include "toolkit/EventQueue.h"
#include "toolkit/Menu.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/ResultBox.h"

namespace {

const char* const kNotRgbText = "Image must be 24 bit RGB.";
const char* const kPowerOfTwoText = "The texture must have dimensions that are powers of two.";
// The image codec's sides are 12-bit: the largest power of two it stores is 2048.
const char* const kTooLargeText = "The texture must not be larger than 2048 pixels on a side.";

// Why a texture of this size cannot be taken, or null when it can.
const char* SizeRefusal(int width, int height) {
  // The power-of-two test comes first, so a 3000 x 3000 image gets the power-of-two text rather
  // than the size text. A 4096 x 4096 image passes this test and is refused on the next line.
  if (!IsPowerOfTwoSize(width, height)) return kPowerOfTwoText;
  if (width > kDetailImageMaxSide || height > kDetailImageMaxSide) return kTooLargeText;
  return nullptr;
}

void ShowError(const char* text) { ShowMessageBox("Error", text, "OK", static_cast<const char*>(nullptr)); }

// Chooses an image file and loads a detail texture from it; false after a
// cancel or a message box.
bool ChooseTextureFile(DiskFile* file) {
  // Only the header is read first: probe fills file->image so the format and size can be refused
  // before loadImage reads any pixels.
  if (!ChooseFileToOpenUnprobed("Import Detail Texture", file, kFileKindImage, nullptr)) return false;
  if (!file->probe()) {
    // An image of a depth or colour type that is not read (a 2-bit palette)
    // is no 24-bit RGB image either.
    const bool otherImage =
        file->lastError == ImageError::UnsupportedDepth || file->lastError == ImageError::UnsupportedColorType;
    ShowProbeError(*file, otherImage ? kNotRgbText : kChosenFileUnreadable);
    return false;
  }
  if (!CheckDetailTextureImage(file->image)) return false;
  // The format and pixel pointer are checked again after the full load, because a header that
  // passed can still load into another format or into no pixels.
  if (!file->loadImage() || file->image.format != kFormatRGB || !file->image.pixels) {
    ShowError("Failed to load image data.");
    return false;
  }
  return true;
}

// The file's name without folder and extension.
std::string BaseName(const std::string& path) {
  // Only '/' splits folders. For "maps/rock.tga" this gives "rock". A name such as ".hidden" keeps
  // its dot, because the dot must come after position 0.
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

// Opens the editor of a new 'dtex' tag named by the user, applies the image
// and saves it.
DtexEdit* NewTextureWith(const uint8_t* rgb, int width, int height, const char* defaultName) {
  // PromptNewTag asks for the name, starting from defaultName, which is null for the clipboard
  // command. A cancel, or an editor of another class, gives null, and then no image is applied.
  TagEdit* editor = PromptNewTag(kDtexGroup, defaultName);
  DtexEdit* dtex = dynamic_cast<DtexEdit*>(editor);
  if (!dtex) return nullptr;
  dtex->applyImage(rgb, width, height);
  // The new texture is saved at once rather than left as an unsaved change.
  dtex->saveChanges();
  return dtex;
}

// These are the factories RegisterTerrainEditors installs; each makes a new editor for the tag it
// is given.
TagEdit* MakeDtexEdit(Tag* tag) { return new DtexEdit(tag); }
TagEdit* MakeDmapEdit(Tag* tag) { return new DmapEdit(tag); }

}  // namespace

bool CheckDetailTextureImage(const Image& header) {
  if (header.format != kFormatRGB) {
    ShowError(kNotRgbText);
    return false;
  }
  // Sizes are cast to int for the shared size test. Paste and the clipboard command call
  // SizeRefusal directly with their own int sizes.
  if (const char* refusal = SizeRefusal(int(header.width), int(header.height))) {
    ShowError(refusal);
    return false;
  }
  return true;
}

// This lets the window take keyboard focus, which the Ctrl-key commands in onKey rely on.
DtexEdit::DtexEdit(Tag* tag) : TagEdit(tag) { setFlags(flags() | kWinFocusable); }

DtexEdit::~DtexEdit() { releaseTexture(); }

// next is the resource the caller has just acquired. When load or create gets back the same
// DtexTag this editor already holds, its GL texture is kept instead of forgotten and rebuilt. The
// old reference is still released, because the caller now holds a new one.
void DtexEdit::releaseTexture(const DtexTag* next) {
  if (!dtex_) return;
  if (dtex_ != next) textures_.forget(dtex_);
  DtexResources().release(dtex_);
  dtex_ = nullptr;
}

void DtexEdit::adoptResourceTag() {
  // The editor's tag reference follows the resource's tag, since create and save can leave the
  // resource on a different tag than the one the editor holds. The old reference is dropped and
  // one is added to the new tag; a null tag gets none.
  if (dtex_->tag != tag_) {
    if (tag_) ReleaseTagReference(tag_, kRefEditor, this);
    tag_ = dtex_->tag;
    if (tag_) AddTagReference(tag_, kRefEditor, this);
  }
  // header_ is refreshed on every adoption, so the export dialog's default name follows the latest
  // save.
  header_ = dtex_->header;
}

bool DtexEdit::load() {
  if (!tag_) return false;
  // acquireTag hands this editor a reference, which it owns until releaseTexture.
  DtexTag* loaded = static_cast<DtexTag*>(DtexResources().acquireTag(tag_));
  if (!loaded) return false;
  // Passing loaded means a reload of the same resource keeps its GL texture.
  releaseTexture(loaded);
  dtex_ = loaded;
  // Holding Shift while loading shifts the image, and pixelsChanged lets the cache see the new
  // pixels. Unlike meanCenter, this does not call setDirty.
  if (GetModifiers() & kModShift) {
    ShiftByHalf(dtex_->pixels.data(), dtex_->width, dtex_->height);
    dtex_->pixelsChanged();
  }
  // This uploads now rather than at the first draw; the returned texture is not needed here.
  textures_.texture(*dtex_);
  adoptResourceTag();
  return true;
}

bool DtexEdit::create(uint32_t group, const char* name) {
  DtexTag* made = static_cast<DtexTag*>(DtexResources().createTag(group, name, kNoTagId));
  if (!made) return false;
  releaseTexture(made);
  dtex_ = made;
  // initNew fills the new resource before its header is taken below.
  dtex_->initNew();
  adoptResourceTag();
  return true;
}

OpResult DtexEdit::save() {
  const auto mayReplace = [this](Tag* tag, const EntryStamp& read) { return confirmReplacingChangedFile(tag, read); };
  // Without a resource there is nothing to write, so the failure carries an empty message.
  if (!dtex_) return OpResult::Failed(std::string());
  const OpResult saved = dtex_->save(mayReplace);
  // Only a successful save adopts again, because saving can give the resource its tag and a new
  // header.
  if (saved) adoptResourceTag();
  return saved;
}

bool DtexEdit::discardChanges() {
  // When this editor is the only holder (count 1 or less), the unsaved pixels go with it and
  // nothing is reloaded. With other holders, the reload stops them from keeping the discarded
  // image.
  if (!dtex_ || dtex_->referenceCount <= 1) return true;
  if (!dtex_->load()) return false;
  textures_.texture(*dtex_);
  return true;
}

void DtexEdit::show() {
  // Asking for 0 x 0 lets frameSizeForClient add the texture's own size, capped at
  // kDtexEditMaxView.
  setSize(0, 0);
  TagEdit::show();
}

void DtexEdit::frameSizeForClient(Point* out, Point clientSize) {
  // A 1024 x 256 texture asks for 512 x 256 of client area plus clientSize, while draw still draws
  // it at its full 1024 x 256 from the top-left corner.
  const int w = dtex_ ? std::min(dtex_->width, kDtexEditMaxView) : 0;
  const int h = dtex_ ? std::min(dtex_->height, kDtexEditMaxView) : 0;
  out->x = frameWidth() - clientWidth() + w + clientSize.x;
  out->y = frameHeight() - clientHeight() + h + clientSize.y;
}

void DtexEdit::draw() {
  if (!dtex_) return;
  beginDraw(1, false);
  GLTexture* t = textures_.texture(*dtex_);
  // When there is no texture yet, for example while memory was short before the first upload,
  // nothing is drawn.
  if (!t) return;
  // The GL state changed below is pushed and popped, so the window's other drawing is unaffected.
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glColor4f(1.f, 1.f, 1.f, 1.f);
  t->bind();
  // GL_REPLACE shows the texels as they are, whatever the current colour.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  t->draw(0, 0, 0, dtex_->width, dtex_->height, 0, 0, 0, 0);
  glPopAttrib();
}

int DtexEdit::onKey(Event* event) {
  // Only presses with Ctrl are handled here. Ctrl+X acts as copy and removes nothing.
  if (event->isPress() && event->ctrl()) {
    switch (event->keyCode()) {
      case 'C':
      case 'X':
        copyImage();
        return 1;
      case 'E':
        exportImage();
        return 1;
      case 'I':
        importImage();
        return 1;
      case 'V':
        pasteImage();
        return 1;
      default:
        break;
    }
  }
  return TagEdit::onKey(event);
}

void DtexEdit::onMouseButton(Event* event) {
  if (!event->isRightButton() || !event->buttonPressed()) return;
  // The item ids are the DtexEditCommand values, so runCommand dispatches whatever is chosen; an
  // id that matches no case does nothing.
  Menu* menu = new Menu(false);
  menu->addItem("Export (Cmd-E)", nullptr, kDtexExport, true);
  menu->addItem("Import (Cmd-I)", nullptr, kDtexImport, true);
  menu->addItem("Copy (Cmd-C)", nullptr, kDtexCopy, true);
  menu->addItem("Paste (Cmd-V)", nullptr, kDtexPaste, true);
  menu->addItem("Save Tag (Cmd-S)", nullptr, kDtexSave, true);
  menu->addItem("Mean Center rgb", nullptr, kDtexMeanCenterRgb, true);
  menu->addItem("Mean Center luma", nullptr, kDtexMeanCenterLuma, true);
  const int id = menu->popup(GetMousePosition());
  // The menu is closed before the chosen command runs.
  menu->close();
  runCommand(id);
}

void DtexEdit::runCommand(int id) {
  switch (id) {
    case kDtexExport: exportImage(); break;
    case kDtexImport: importImage(); break;
    case kDtexCopy: copyImage(); break;
    case kDtexPaste: pasteImage(); break;
    case kDtexSave: saveChanges(); break;
    case kDtexMeanCenterRgb: meanCenter(false); break;
    case kDtexMeanCenterLuma: meanCenter(true); break;
    default: break;
  }
}

void DtexEdit::applyImage(const uint8_t* rgb, int width, int height) {
  if (!dtex_) return;
  // setImage replaces the pixels, and the next line uploads the texture again straight away.
  dtex_->setImage(rgb, width, height);
  textures_.texture(*dtex_);
  setDirty(true);
  invalidate(false);
  // The window is resized to the image, so a new size shows at once.
  setSize(width, height);
}

void DtexEdit::exportImage() {
  if (!dtex_ || dtex_->pixels.empty()) return;
  // The save dialog starts from the tag's name.
  DiskFile file(TagHeaderName(header_));
  if (!ChooseFileToSave("Export Detail Texture", &file, kFileKindImage, nullptr)) return;
  // The image is allocated from the resource's pixels. If allocation fails, the file's own failure
  // text is reported and nothing is saved.
  const OpResult saved =
      file.image.allocate(uint32_t(dtex_->width), uint32_t(dtex_->height), kFormatRGB, dtex_->pixels.data())
          ? file.save()
          : OpResult::Failed(file.saveFailure());
  ShowResult(saved, "The file could not be written.");
}

void DtexEdit::importImage() {
  if (!dtex_) return;
  DiskFile file;
  // ChooseTextureFile has already shown any message, so a false return needs nothing more here.
  if (!ChooseTextureFile(&file)) return;
  applyImage(file.image.pixels, int(file.image.width), int(file.image.height));
}

void DtexEdit::copyImage() {
  if (!dtex_ || dtex_->pixels.empty()) return;
  OsSetClipboardImage(dtex_->pixels.data(), dtex_->width, dtex_->height);
}

void DtexEdit::pasteImage() {
  if (!dtex_) return;
  uint8_t* rgb = nullptr;
  int w = 0, h = 0;
  // A clipboard without an image only beeps. On success the buffer is freed below, whether or not
  // its size is accepted.
  if (!OsGetClipboardImage(&rgb, &w, &h)) {
    OsBeep();
    return;
  }
  if (const char* refusal = SizeRefusal(w, h)) {
    ShowError(refusal);
    OsBeep();
  } else {
    applyImage(rgb, w, h);
  }
  free(rgb);
}

void DtexEdit::meanCenter(bool byBrightness) {
  // An empty image is left alone, so the filters never run on zero pixels.
  if (!dtex_ || dtex_->pixels.empty()) return;
  if (byBrightness)
    MeanCenterBrightness(dtex_->pixels.data(), dtex_->width, dtex_->height);
  else
    MeanCenterChannels(dtex_->pixels.data(), dtex_->width, dtex_->height);
  dtex_->pixelsChanged();
  setDirty(true);
  invalidate(false);
}

DtexEdit* NewDetailTextureFromFile() {
  DiskFile file;
  if (!ChooseTextureFile(&file)) return nullptr;
  // The suggested tag name is the file's base name, for example "rock" for "textures/rock.tga".
  const std::string name = BaseName(file.path);
  return NewTextureWith(file.image.pixels, int(file.image.width), int(file.image.height), name.c_str());
}

DtexEdit* NewDetailTextureFromClipboard() {
  uint8_t* rgb = nullptr;
  int w = 0, h = 0;
  // Unlike pasteImage, which only beeps, a failure here shows a message.
  if (!OsGetClipboardImage(&rgb, &w, &h)) {
    ShowError("Could not retrieve an image from the clipboard.");
    return nullptr;
  }
  DtexEdit* editor = nullptr;
  if (const char* refusal = SizeRefusal(w, h))
    ShowError(refusal);
  else
    editor = NewTextureWith(rgb, w, h, nullptr);
  // The buffer is freed on both branches, after NewTextureWith has finished with it.
  free(rgb);
  return editor;
}

void RegisterTerrainEditors() {
  RegisterTagEditor(kDtexGroup, MakeDtexEdit);
  // 'dmap' has no group constant here, so it is spelled out with MakeFourCC.
  RegisterTagEditor(MakeFourCC("dmap"), MakeDmapEdit);
  RegisterMeshEditor();
}
