// ListWindow: in-place editing of a cell or of a text row's text.
#include <cstdlib>
#include <string>

#include "core/StringUtil.h"

#include "toolkit/ListWindow.h"
#include "toolkit/TextBox.h"
#include "toolkit/TextPopup.h"

int ListWindow::editCell(ListItem* item, int column, CommitFn commit, void* context) {
  if (!item) return 0;
  const ListColumn* col = item->isTextRow() ? nullptr : this->column(column);
  if (!item->isTextRow() && !col) return 0;
  TextBox* box = new TextBox(kTextStringField, nullptr);
  if (item->isTextRow()) {
    box->setContents(item->text ? item->text : "");
    box->setMaxLength(256);
  } else {
    box->setContents(formatCell(item, column).c_str());
    box->setMaxLength(ListFieldMaxLength(*col));
  }
  editColumn_ = column;
  editItem_ = item;
  deselectItem(item);
  invalidate(false);
  // A row out of view is scrolled in first, so the field shows over it.
  Rect r = {};
  if (!cellRect(item, 0, -1, &r)) {
    scrollToItem(item);
    if (!cellRect(item, 0, -1, &r)) r = Rect{};
  }
  if (r.right > r.left) clientToScreenRects(&r, 1);
  WindowGuard guard(this);
  RunTextPopup(this, &r, box);
  if (!guard.alive()) {  // the list went away during the edit
    box->close();
    return 0;
  }
  std::string text;
  box->getContents(&text);
  int result = 1;
  // editItem_ is cleared when the row was removed while the popup ran.
  if (ListItem* target = editItem_) {
    if (target->isTextRow()) {
      std::free(target->text);
      target->text = static_cast<char*>(DuplicateBytes(text.c_str(), text.size() + 1));
    } else if (commit) {
      result = commit(target, target->userData, column, context, text.c_str());
    } else if (const ListColumn* now = this->column(column)) {  // the columns may have changed
      StoreListField(*now, target->userData, text.c_str());
    }
  } else {
    result = 0;
  }
  editColumn_ = -1;
  editItem_ = nullptr;
  box->close();
  invalidate(false);
  return result;
}
