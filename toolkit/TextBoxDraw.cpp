// Text box drawing: the rows from the top down, the selection highlight,
// the text and the caret, computed as plain draw data and then submitted.
#include "toolkit/FontDrawing.h"
#include "toolkit/Render.h"
#include "toolkit/SkinPainter.h"
#include "toolkit/TextBox.h"
#include "toolkitdata/BitmapFont.h"

namespace {
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGrey = 0xFF808080u;
constexpr int kLineBreakMark = 8;  // width that shows a selected line break
constexpr int kTextDrawFlags = 0x106;
}  // namespace

// Per row, with A the alignment offset:
//   highlight from A + x(selection start in the row) to A + x(its end), 8 px
//   longer when the selection goes on past the row's end; an empty part at a
//   row start that does not hold the caret is 8 px wide;
//   text from A, clipped at min(client width, A + indent + width);
//   caret a 1-px line at A + caret x (enabled, editable, blink phase on).
void TextBox::buildDrawList(TextBoxDrawList* out) const {
  *out = TextBoxDrawList{};
  out->textColor = isEnabled() ? kWhite : kGrey;
  if (!topParagraph_) return;
  const int lh = lineHeight();
  const int clientW = clientWidth(), clientH = clientHeight();
  const bool selection = hasSelection();
  TextPos s = caret_, e = anchor_;
  if (selection && ComparePositions(s, e) > 0) std::swap(s, e);
  const int sRow = s.paragraph->firstRow + s.row;
  const int eRow = e.paragraph->firstRow + e.row;
  const int caretRow = caret_.paragraph->firstRow + caret_.row;
  const int highlightFlags = 2 | (hasFocus() ? 1 : 0);

  TextParagraph* p = topParagraph_;
  int row = topRow_;
  for (int top = 0; p && top < clientH && lh > 0; top += lh) {
    const TextRow& r = p->rows[static_cast<size_t>(row)];
    const int d = p->firstRow + row;
    const int a = alignmentOffset(r);
    if (selection && d >= sRow && d <= eRow) {
      const int x0 = d == sRow ? s.x : 0;
      int x1 = d == eRow ? e.x : r.width + kLineBreakMark;
      if (x1 == x0 && x0 == 0 && d != caretRow) x1 = kLineBreakMark;
      if (x1 > x0) out->highlights.push_back({Rect{a + x0, top, a + x1, top + lh}, highlightFlags});
    }
    int clip = a + r.indent + r.width;
    if (clip > clientW) clip = clientW;
    if (r.end > r.start) {
      TextBoxDrawList::Run run;
      run.rect = Rect{a + r.indent, top, clip, top + lh};
      run.style = r.startStyle;
      run.text = p->text.substr(static_cast<size_t>(r.start), static_cast<size_t>(r.end - r.start));
      out->runs.push_back(std::move(run));
    }
    if (isEnabled() && editable_ && caretVisible_ && d == caretRow) {
      out->caretShown = true;
      out->caret = Rect{a + caret_.x, top, a + caret_.x + 1, top + lh};
    }
    if (++row >= static_cast<int>(p->rows.size())) {
      p = p->next;
      row = 0;
    }
  }
}

void TextBox::draw() {
  if (IsHeadlessRendering()) return;
  TextBoxDrawList list;
  buildDrawList(&list);
  beginDraw(1, false);
  SkinPainter* skin = GetSkinPainter();
  if (skin) {
    for (const TextBoxDrawList::Highlight& h : list.highlights) skin->drawHighlight(&h.rect, h.flags);
  }
  BitmapFont* f = font();
  if (f) {
    for (const TextBoxDrawList::Run& run : list.runs) {
      if (run.rect.right <= run.rect.left) continue;
      SetDrawColor(list.textColor);
      DrawBitmapText(f, run.text.c_str(), run.style, kTextDrawFlags, &run.rect);
    }
  }
  if (list.caretShown) {
    SetDrawColor(kWhite);
    FillRect(list.caret);
  }
  EndDraw();
}
