/*
 * Edits one HueChange in place in a top-level window. The constructor stacks rows of controls at
 * offsets based on the label line height, connects each control's signal to a handler and fills
 * the controls with refresh. Each handler writes its field straight into the hue change; most of
 * them emit changed only when the value differs, and renames also emit nameChanged. refresh sets
 * the controls with refreshing_ at 1, so the name and saturation handlers ignore the signals it
 * causes. The destructor emits closed with this window so its owner can drop the pointer.
 */
#include "collections/X256HueEdit.h"

#include <cstring>
#include <string>

#include "collections/ColorBar.h"
#include "collectiondata/HueUnits.h"
#include "core/StringUtil.h"
#include "images/CollectionRecords.h"
#include "toolkit/Button.h"
#include "toolkit/ColorButton.h"
#include "toolkit/ComboBox.h"
#include "toolkit/Focus.h"
#include "toolkit/ListItem.h"
#include "toolkit/Render.h"
#include "toolkit/TextBox.h"

namespace {

// Creates a label with the given text and places its frame at (x, y).
TextBox* LabelAt(Window* parent, const char* text, int x, int y) {
  TextBox* label = CreateLabel(parent, text);
  label->moveTo(x, y);
  return label;
}

// A read-only degree value: 32 wide, right-aligned, thin border.
TextBox* ValueLabel(Window* parent, int x, int y) {
  TextBox* label = CreateLabel(parent, "");
  label->addFlags(kWinThinBorder);
  label->setAlignment(TextAlign::Right);
  label->moveTo(x, y);
  label->setClientSize(32, label->lineHeight());
  return label;
}

}  // namespace

X256HueEdit::X256HueEdit(HueChange* hueChange) : Window(kX256HueEditFlags, nullptr), hueChange_(hueChange) {
  TextBox* nameLabel = LabelAt(this, "Name:", 12, 6);
  const int L = nameLabel->lineHeight();
  // Row pitch: line height plus 2 pixels; rows y3, y4 and y5 are spaced by it, and the solid
  // colour box sits one pitch below y5.
  const int r = L + 2;
  nameBox_ = new TextBox(kTextStringField, this);
  nameBox_->moveTo(nameLabel->frameWidth() + 20, 6);
  nameBox_->setClientSize(317, nameBox_->lineHeight());
  nameBox_->setMaxLength(63);
  nameBox_->addFlags(kWinDarkBackground);

  const int y1 = L + 8;
  LabelAt(this, "Affected Hue Range:", 12, y1);
  LabelAt(this, "Min % Saturation:", 238, y1);
  saturationBox_ = new TextBox(kTextIntegerField, this);
  saturationBox_->moveTo(352, y1);
  saturationBox_->setClientSize(26, saturationBox_->lineHeight());
  saturationBox_->setMaxLength(3);
  saturationBox_->setAlignment(TextAlign::Right);
  saturationBox_->addFlags(kWinDarkBackground);

  const int y2 = y1 + 1 + r;
  colorBar_ = new ColorBar(hueChange, kWinVisible | kWinEnabled | kWinThickBorder, this);
  colorBar_->moveTo(11, y2);
  colorBar_->setClientSize(360, 20);

  const int y3 = y2 + colorBar_->frameHeight() + 4;
  LabelAt(this, "Start Hue:", 12, y3);
  startHueLabel_ = ValueLabel(this, 102, y3 - 2);
  TextBox* useAsLabel = LabelAt(this, "Use As:", 185, y3);
  useAsBox_ = new ComboBox(this, 0);
  useAsBox_->moveTo(useAsLabel->frameWidth() + 189, y3);
  useAsBox_->addItem(reinterpret_cast<void*>(static_cast<intptr_t>(0)), "None", 0);
  useAsBox_->addItem(reinterpret_cast<void*>(static_cast<intptr_t>(1)), "Primary Color", 0);
  useAsBox_->addItem(reinterpret_cast<void*>(static_cast<intptr_t>(2)), "Secondary Color", 0);
  useAsBox_->setVisibleRows(3, 0);
  useAsBox_->setWidth(143);

  const int y4 = y3 + r;
  LabelAt(this, "Median Hue:", 12, y4);
  medianHueLabel_ = ValueLabel(this, 102, y4 - 2);
  reversedBox_ = CreateCheckBox(this, 0, "Reversed Hue Change", 185, y4 + 2);

  const int y5 = y4 + r;
  LabelAt(this, "End Hue:", 12, y5);
  endHueLabel_ = ValueLabel(this, 102, y5 - 2);
  replacementBox_ = CreateCheckBox(this, 0, "Replacement Color:", 185, y5 + 2);
  colorButton_ = new ColorButton(this);
  colorButton_->moveTo(replacementBox_->frameWidth() + 193, y5 - 1);
  colorButton_->setSize(42, 20);
  // The record holds 16-bit channels and the button takes 8-bit ones, so the high byte of each is
  // shown, fully opaque; red 0xFF80 shows as 255.
  const uint8_t colour[4] = {static_cast<uint8_t>(hueChange->replacementColor.red >> 8),
                             static_cast<uint8_t>(hueChange->replacementColor.green >> 8),
                             static_cast<uint8_t>(hueChange->replacementColor.blue >> 8), 255};
  colorButton_->setColor(colour);
  solidBox_ = CreateCheckBox(this, 0, "Replace with Solid Color", 185, y5 + r + 2);

  nameBox_->changed.connect(this, &X256HueEdit::onNameChanged);
  saturationBox_->changed.connect(this, &X256HueEdit::onSaturationChanged);
  useAsBox_->selectionChanged.connect(this, &X256HueEdit::onUseAsChanged);
  colorButton_->changed.connect(this, &X256HueEdit::onColorChosen);
  reversedBox_->clicked.connect(this, &X256HueEdit::onReversedClicked);
  replacementBox_->clicked.connect(this, &X256HueEdit::onModeClicked);
  solidBox_->clicked.connect(this, &X256HueEdit::onModeClicked);
  colorBar_->changed.connect(this, &X256HueEdit::onBarChanged);

  SetTabOrder(nameBox_, saturationBox_, useAsBox_, reversedBox_, replacementBox_, static_cast<Window*>(nullptr));
  refresh();
  // The height leaves room for the "Replace with Solid Color" row one pitch below y5, plus a
  // margin.
  setClientSize(392, y5 + 2 * r + 7);
  centerInParent();
  bringToFront();
  setVisible(true);
}

X256HueEdit::~X256HueEdit() { closed.emit(this); }

void X256HueEdit::refresh() {
  // While this is set, onNameChanged and onSaturationChanged return at once, so setting the boxes
  // here does not write back into the hue change.
  refreshing_ = 1;
  setText(hueChange_->name);
  nameBox_->setContents(hueChange_->name);
  startHueLabel_->setContentsF("%d%c", HueDegrees(hueChange_->startHue), 161);
  medianHueLabel_->setContentsF("%d%c", HueDegrees(hueChange_->medianHue), 161);
  endHueLabel_->setContentsF("%d%c", HueDegrees(hueChange_->endHue), 161);
  saturationBox_->setInt(SaturationPercent(hueChange_->minSaturation));
  // Bit 0 of useAs wins over bit 1: useAs 3 selects "Primary Color" (item 1), 2 selects "Secondary
  // Color" (item 2) and 0 selects "None".
  const intptr_t useAs = (hueChange_->useAs & 1) ? 1 : (hueChange_->useAs & 2) ? 2 : 0;
  useAsBox_->selectByUserData(reinterpret_cast<void*>(useAs));
  reversedBox_->setState(hueChange_->replacementColor.flags & 1, 1);
  // The replacement box is on for any nonzero mode, and the solid box only when the bit with value
  // 2 is set.
  replacementBox_->setState(hueChange_->mode != 0, 1);
  solidBox_->setState((hueChange_->mode & 2) != 0, 1);
  refreshing_ = 0;
}

void X256HueEdit::onNameChanged() {
  if (refreshing_) return;
  std::string text;
  nameBox_->getContents(&text);
  // Text equal to the stored name emits nothing.
  if (text == hueChange_->name) return;
  CopyStringLimited(hueChange_->name, text.c_str(), sizeof hueChange_->name);
  setText(hueChange_->name);
  changed.emit(hueChange_);
  nameChanged.emit(hueChange_);
}

void X256HueEdit::onSaturationChanged() {
  if (refreshing_) return;
  int v = 0;
  // Text that does not parse as an integer is ignored.
  if (!saturationBox_->getInt(&v)) return;
  // The percent is turned into stored units and back; when that round trip changes the number, the
  // box is rewritten with the shown value under refreshing_, so the rewrite does not run this
  // handler again.
  const uint16_t stored = SaturationOfPercent(v);
  const int shown = SaturationPercent(stored);
  if (stored != hueChange_->minSaturation) {
    hueChange_->minSaturation = stored;
    changed.emit(hueChange_);
    RequestFullRedraw();
  }
  if (shown != v) {
    refreshing_ = 1;
    saturationBox_->setInt(shown);
    refreshing_ = 0;
  }
}

void X256HueEdit::onUseAsChanged(ListItem*, void* userData) {
  const uint16_t useAs = static_cast<uint16_t>(reinterpret_cast<intptr_t>(userData));
  // Stores the item's value 0, 1 or 2 as the whole useAs field and emits changed only when it
  // differs.
  if (useAs == hueChange_->useAs) return;
  hueChange_->useAs = useAs;
  changed.emit(hueChange_);
}

void X256HueEdit::onColorChosen(uint8_t* rgb) {
  // Each 8-bit channel goes into the high byte of the 16-bit field, so 255 is stored as 0xFF00;
  // changed is emitted without comparing with the old colour.
  hueChange_->replacementColor.red = static_cast<uint16_t>(rgb[0] << 8);
  hueChange_->replacementColor.green = static_cast<uint16_t>(rgb[1] << 8);
  hueChange_->replacementColor.blue = static_cast<uint16_t>(rgb[2] << 8);
  RequestFullRedraw();
  changed.emit(hueChange_);
}

void X256HueEdit::onReversedClicked() {
  const uint16_t old = hueChange_->replacementColor.flags;
  // Only bit 0 of replacementColor.flags is touched; the other bits are kept.
  if (reversedBox_->state == kButtonOn) hueChange_->replacementColor.flags |= 1;
  else hueChange_->replacementColor.flags &= static_cast<uint16_t>(~1u);
  if (old != hueChange_->replacementColor.flags) changed.emit(hueChange_);
  RequestFullRedraw();
}

void X256HueEdit::onModeClicked() {
  const uint8_t old = hueChange_->mode;
  uint8_t mode = replacementBox_->state == kButtonOn ? 1 : 0;
  // Solid is stored only together with replacement: replacement off gives mode 0 whatever the
  // solid box shows, and both boxes on give mode 3.
  if (solidBox_->state == kButtonOn && mode != 0) mode |= 2;
  hueChange_->mode = mode;
  if (mode != old) changed.emit(hueChange_);
  RequestFullRedraw();
}

void X256HueEdit::onBarChanged(HueChange*) {
  // The bar was built on the same hue change, so refresh rereads every control from it, including
  // the start, median and end labels; changed is emitted without comparing.
  refresh();
  changed.emit(hueChange_);
}
