// X256HueEdit: a top-level window that edits one hue change of a
// collection: its name, the hue range on a ColorBar, the minimum
// saturation, its use as primary or secondary colour, the reversed flag and
// the replacement colour.
#pragma once

#include <cstdint>

#include "core/Signal.h"
#include "toolkit/Window.h"

struct ListItem;
class CheckBox;
class ColorBar;
class ColorButton;
class ComboBox;
class TextBox;
struct HueChange;

class X256HueEdit : public Window {
 public:
  explicit X256HueEdit(HueChange* hueChange);
  ~X256HueEdit() override;

  HueChange* hueChange() const { return hueChange_; }
  // Sets every control from the hue change (which stays unchanged).
  void refresh();

  // ---- reactions to the controls -----------------------------------------------
  void onNameChanged();
  void onSaturationChanged();
  void onUseAsChanged(ListItem* item, void* userData);
  void onColorChosen(uint8_t* rgb);
  void onReversedClicked();
  void onModeClicked();
  void onBarChanged(HueChange* hueChange);

  TextBox* nameBox() const { return nameBox_; }

  Signal<HueChange*> changed;
  Signal<HueChange*> nameChanged;
  Signal<X256HueEdit*> closed;

  const char* className() const override { return "X256HueEdit"; }

 private:
  HueChange* hueChange_ = nullptr;
  TextBox* nameBox_ = nullptr;
  ColorBar* colorBar_ = nullptr;
  TextBox* startHueLabel_ = nullptr;
  TextBox* endHueLabel_ = nullptr;
  TextBox* medianHueLabel_ = nullptr;
  TextBox* saturationBox_ = nullptr;
  ComboBox* useAsBox_ = nullptr;
  CheckBox* reversedBox_ = nullptr;
  CheckBox* replacementBox_ = nullptr;
  CheckBox* solidBox_ = nullptr;
  ColorButton* colorButton_ = nullptr;
  int32_t refreshing_ = 0;
};

// Window flags of the hue change editor.
constexpr uint32_t kX256HueEditFlags = kWinEnabled | kWinTitleBar | kWinShadow | kWinThickBorder | kWinBackground |
                                       kWinDarkBackground | kWinCloseBox | kWinCollapseBox;
