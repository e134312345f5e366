#include "SkinSheet.h"

#include "toolkit/SkinPainter.h"

namespace skinsheet {

namespace {

void Label(void (*label)(const char*, int, int), const char* text, int x, int y) {
  if (label)
    label(text, x, y);
}

// A framed window as the frame painter draws one: shadow, border, title bar
// with its line and boxes, client background.
void Window(SkinPainter& p, const Rect& frame, bool active, bool pressedClose,
            void (*label)(const char*, int, int), const char* title) {
  const int b = p.borderWidth();
  p.drawShadow(&frame, active);
  const Rect client{frame.left + b, frame.top + b + 22 + b, frame.right - b, frame.bottom - b};
  p.drawBackground(&client);
  const Rect titleBar{frame.left + b, frame.top + b, frame.right - b, frame.top + b + 22};
  p.drawTitleBar(&titleBar, active);
  Label(label, title, titleBar.left + 8, titleBar.top + 4);
  const Rect line{titleBar.left, titleBar.top, titleBar.right, titleBar.bottom + b};
  p.drawBorder(&line, kBorderBottom);
  Point box;
  p.titleBoxSize(&box);
  const int boxes[3] = {kTitleBoxClose, kTitleBoxZoom, kTitleBoxCollapse};
  int x = titleBar.right - b - box.x;
  for (int i = 0; i < 3; ++i) {
    const Rect r{x, titleBar.top + b, x + box.x, titleBar.top + b + box.y};
    p.drawTitleBox(&r, boxes[i], i == 0 && pressedClose);
    const Rect around{r.left - b, r.top - b, r.right + b, r.bottom + b};
    p.drawBorder(&around, kBorderFull);
    x -= box.x + 2 * b;
  }
  p.drawBorder(&frame, kBorderFull);
}

}  // namespace

void Draw(SkinPainter& p, void (*label)(const char*, int, int)) {
  const Rect all{0, 0, 800, 600};
  p.drawDisabledBackground(&all);

  // The active window holds the widgets.
  Window(p, {kFrameLeft, kFrameTop, kFrameRight, kFrameBottom}, true, false, label,
         "Active window");
  const Rect normal{kButtonLeft, kButtonTop, kButtonLeft + 80, kButtonTop + 20};
  const Rect pressed{kButtonLeft + 90, kButtonTop, kButtonLeft + 170, kButtonTop + 20};
  p.drawButton(&normal, 0);
  p.drawButton(&pressed, 1);
  Label(label, "Button", normal.left + 20, normal.top + 3);
  Label(label, "Pressed", pressed.left + 18, pressed.top + 4);
  for (int state = 0; state < 4; ++state) {
    static const int kOrder[4] = {1, 0, 2, 3};
    const int x = kCheckOnLeft + state * 70;
    const Rect box{x, kCheckOnTop, x + 13, kCheckOnTop + 13};
    p.drawCheckBox(&box, kOrder[state]);
    static const char* const kNames[4] = {"On", "Off", "On*", "Off*"};
    Label(label, kNames[state], x + 18, kCheckOnTop);
  }
  // Tabs over a page.
  const Rect page{50, 172, 330, 230};
  Rect tab;
  p.tabMetrics(40, &tab, nullptr);
  const int tabWidth = tab.right;
  const Rect tab2{50 + tabWidth - p.tabOverlap(), 152, 50 + 2 * tabWidth - p.tabOverlap(), 172};
  const Rect tab1{50, 152, 50 + tabWidth, 172};
  p.drawTab(&tab2, 0);
  p.drawTab(&tab1, 1);
  Label(label, "First", tab1.left + 8, tab1.top + 3);
  Label(label, "Second", tab2.left + 8, tab2.top + 3);
  p.drawGroupFrame(&page);
  Label(label, "Group frame", page.left + 10, page.top + 8);
  // List rows with selections and expanders.
  const Rect sel{60, 200, 200, 216};
  p.drawHighlight(&sel, 7);
  const Rect expander{60, 200, 76, 216};
  p.drawExpander(&expander, 1);
  const Rect expander2{60, 216, 76, 232};
  p.drawExpander(&expander2, 0);
  p.drawIcon(kSkinLock, 80, 202);
  Label(label, "Selected row", 96, 201);
  // A vertical scroll bar with its thumb, a horizontal one disabled.
  const Rect vbar{kScrollLeft, kScrollTop, kScrollLeft + 14, kFrameBottom - 4 - 14};
  p.drawScrollBar(&vbar, 0, 0, 1, 1);
  const Rect vthumb{kScrollLeft, kScrollTop + 30, kScrollLeft + 14, kScrollTop + 90};
  p.drawScrollThumb(&vthumb, 0, 0);
  const Rect hbar{34, kFrameBottom - 4 - 14, kScrollLeft, kFrameBottom - 4};
  p.drawScrollBar(&hbar, 1, 0, 0, 1);
  const Rect hthumb{120, hbar.top, 200, hbar.bottom};
  p.drawScrollThumb(&hthumb, 1, 1);
  const Rect corner{kScrollLeft, hbar.top, kScrollLeft + 14, hbar.bottom};
  p.drawScrollThumb(&corner, 1, 0);
  // A combo box: a thin-bordered field with its arrow.
  const Rect combo{50, 240, 200, 258};
  p.drawThinBorder(&combo);
  p.drawDropdownArrow(1, 0, combo.right - 16, combo.top + 2);
  Label(label, "Combo box", combo.left + 4, combo.top + 2);
  const Rect focus{210, 238, 330, 260};
  p.drawHighlight(&focus, 5);
  Label(label, "Focused", focus.left + 8, focus.top + 4);

  // An inactive window, and one whose close box is pressed.
  Window(p, {420, 30, 770, 150}, false, false, label, "Inactive window");
  Window(p, {420, 180, 770, 300}, true, true, label, "Pressed close box");
  const Rect disabled{440, 230, 750, 290};
  p.drawDisabledBackground(&disabled);
  const Rect disabledButton{460, 245, 560, 265};
  p.drawButton(&disabledButton, 0);
  Label(label, "Disabled", 480, 248);
  const Rect disabledBar{600, 236, 614, 286};
  p.drawScrollBar(&disabledBar, 0, 0, 0, 0);

  // A menu with a hovered entry, a separator and a submenu arrow.
  const Rect menu{30, 340, 230, 450};
  p.drawShadow(&menu, 0);
  p.drawMenuBackground(&menu);
  p.drawBorder(&menu, kBorderFull);
  const Rect hover{34, 364, 226, 384};
  p.drawHighlight(&hover, 3);
  Label(label, "Open", 42, 346);
  Label(label, "Save as", 42, 366);
  const Rect arrow{207, 364, 224, 384};
  p.drawSubmenuArrow(&arrow);
  const Rect separator{33, 390, 227, 394};
  p.drawBorder(&separator, kBorderTop);
  Label(label, "Close", 42, 400);

  // View buttons of the geometry viewer: normal, disabled, pressed.
  const int ids[9] = {28, 29, 30, 35, 36, 37, 78, 79, 80};
  for (int i = 0; i < 9; ++i)
    p.drawIcon(ids[i], 270 + (i % 3) * 20, 340 + (i / 3) * 20);
  // Scroll arrows in every state, both ways.
  for (int i = 0; i < 6; ++i)
    p.drawIcon(40 + i, 350 + i * 18, 340);
  // A rubber band over the background.
  const Rect band{470, 340, 575, 420};
  p.drawRubberBand(&band);
  Label(label, "Rubber band", 480, 350);
  // A thin-bordered field and a collapsed window.
  Window(p, {590, 340, 770, 370}, false, false, label, "Collapsed");
}

}  // namespace skinsheet
