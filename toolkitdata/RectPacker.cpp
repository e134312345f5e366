/*
 * Places rectangles into pages one page at a time. PackRectangles sorts the waiting items widest
 * first, asks pageSize for a page sized to the area still waiting, and lets FreeRectList place,
 * first fit with guillotine cuts, each item that fits when its turn comes. A page that takes items
 * is made by newPage, filled through place and closed by pageDone; a page that takes none is asked
 * for again at double the area. PackItemList moves the same items between the waiting, placed and
 * result lists without copying them.
 */
#include "toolkitdata/RectPacker.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <vector>

void PackItemList::append(PackItem* item) {
  item->newer = nullptr;
  item->older = last;
  if (last)
    last->newer = item;
  else
    first = item;
  last = item;
  ++count;
}

void PackItemList::remove(PackItem* item) {
  if (item->older)
    item->older->newer = item->newer;
  else
    first = item->newer;
  if (item->newer)
    item->newer->older = item->older;
  else
    last = item->older;
  item->older = item->newer = nullptr;
  --count;
}

void PackItemList::appendList(PackItemList* other) {
  // Takes items from the head one at a time, so they keep their order at the end of this list.
  while (PackItem* item = other->first) {
    other->remove(item);
    append(item);
  }
}

// Gives 0 for both 0 and 1; 5000 gives 12.
static int FloorLog2(uint64_t v) {
  int d = 0;
  while (v > 1) {
    v >>= 1;
    ++d;
  }
  return d;
}

int ChoosePageSize(int area, int maxWidth, int maxHeight, int* width, int* height) {
  const int64_t a = std::max(area, 0);
  int d = FloorLog2(static_cast<uint64_t>(a));
  // Starting at the floor, raises d until 15/16 of 2^d holds the area: 5000 goes from 12 (3840
  // usable) to 13 (7680 usable).
  while (((int64_t{1} << d) - ((int64_t{1} << d) >> 4)) < a && d < 62)
    ++d;
  const int64_t quarter = (int64_t{std::max(maxWidth, 0)} * std::max(maxHeight, 0)) >> 2;
  // Lowers d while the unused area exceeds a quarter of the largest page; the page may then hold
  // less than area, which PackRectangles detects as a clamped page.
  while (d > 0 && (int64_t{1} << d) - a > quarter)
    --d;
  // Odd powers go wider than tall: d = 19 gives 1024 x 512, and d = 13 gives 128 x 64 before the
  // 128 minimum makes it 128 x 128.
  int64_t w = int64_t{1} << (d - (d >> 1));
  int64_t h = int64_t{1} << (d >> 1);
  w = std::max<int64_t>(std::min<int64_t>(w, maxWidth), 128);
  h = std::max<int64_t>(std::min<int64_t>(h, maxHeight), 128);
  if (width)
    *width = static_cast<int>(w);
  if (height)
    *height = static_cast<int>(h);
  return static_cast<int>(h);
}

bool ComparePackItems(const PackItem* a, const PackItem* b) {
  if (a->width != b->width)
    return a->width > b->width;
  // Equal widths fall back to area, which then orders by height; the product of two u16 values
  // fits in 32 bits.
  return uint32_t{a->width} * a->height > uint32_t{b->width} * b->height;
}

namespace {

struct FreeRect {
  int x, y, width, height;
};

// The free rectangles of the page being filled, head first.
class FreeRectList {
 public:
  FreeRectList(int width, int height) { rects_.push_back({0, 0, width, height}); }

  // One first-fit pass: moves every item that fits from items to placed, in
  // placement order. Returns the area placed.
  int64_t placeItems(PackItemList* items, PackItemList* placed) {
    int64_t area = 0;
    PackItem* item = items->first;
    while (item) {
      // Read before remove, which clears the item's links.
      PackItem* next = item->newer;
      // rects_ is stored tail first, so the head is its back.
      for (size_t i = rects_.size(); i-- > 0;) {
        const FreeRect r = rects_[i];
        if (r.width < item->width || r.height < item->height)
          continue;
        item->x = static_cast<uint16_t>(r.x);
        item->y = static_cast<uint16_t>(r.y);
        rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(i));
        // Guillotine cut: the strip right of the item keeps the full height, the strip below is
        // only the item's width; the lower strip is pushed last, so the next item tries it first.
        rects_.push_back({r.x + item->width, r.y, r.width - item->width, r.height});
        rects_.push_back({r.x, r.y + item->height, item->width, r.height - item->height});
        items->remove(item);
        placed->append(item);
        area += int64_t{item->width} * item->height;
        break;
      }
      item = next;
    }
    return area;
  }

 private:
  std::vector<FreeRect> rects_;
};

void SortItems(PackItemList* items) {
  std::vector<PackItem*> order;
  order.reserve(items->count);
  for (PackItem* it = items->first; it; it = it->newer)
    order.push_back(it);
  std::sort(order.begin(), order.end(), ComparePackItems);
  *items = PackItemList();
  for (PackItem* it : order)
    items->append(it);
}

}  // namespace

int PackRectangles(const PackCallbacks& cb, void* user, PackItemList* items) {
  // Sums the total area still waiting; items that may turn are stored wide, so the width-first
  // sort sees them that way.
  int64_t remaining = 0;
  for (PackItem* it = items->first; it; it = it->newer) {
    remaining += int64_t{it->width} * it->height;
    if ((it->flags & kPackMayTurn) && it->width < it->height) {
      std::swap(it->width, it->height);
      it->flags |= kPackTurned;
    }
  }
  PackItemList result;
  int n = 0;
  bool resort = true;
  int lastWidth = -1, lastHeight = -1;
  while (items->first) {
    if (resort)
      SortItems(items);
    // Each empty retry doubles the area asked for, capped at INT_MAX: 5000 asks for 5000, then
    // 10000, then 20000.
    const int64_t want = std::min<int64_t>(remaining << std::min(n, 31), INT_MAX);
    int w = 0, h = 0;
    cb.pageSize(user, static_cast<int>(want), &w, &h);
    FreeRectList free(w, h);
    PackItemList placed;
    const int64_t area = free.placeItems(items, &placed);
    if (area == 0) {
      // A page smaller than the area asked for is held at the largest size;
      // when it comes back unchanged, the items left can never fit.
      const bool clamped = int64_t{w} * h < want;
      // The 40-retry limit also ends the loop when pageSize keeps changing its answer.
      if ((clamped && w == lastWidth && h == lastHeight) || n >= 40)
        break;
      lastWidth = w;
      lastHeight = h;
      ++n;
      resort = false;
      continue;
    }
    if (!cb.newPage(user, w, h)) {
      items->appendList(&placed);  // refused page: its items stay unplaced
      break;
    }
    for (PackItem* it = placed.first; it; it = it->newer) {
      // Width and height go back to the true size while kPackTurned stays set, so place can tell
      // that the item is stored transposed.
      if (it->flags & kPackTurned)
        std::swap(it->width, it->height);
      cb.place(user, it);
      it->flags |= kPackPlaced;
    }
    result.appendList(&placed);
    cb.pageDone(user);
    remaining -= area;
    n = 0;
    resort = true;
    lastWidth = lastHeight = -1;
  }
  // Unplaced items get their true size back and follow the placed ones.
  int unplaced = 0;
  for (PackItem* it = items->first; it; it = it->newer) {
    if (it->flags & kPackTurned) {
      std::swap(it->width, it->height);
      it->flags &= static_cast<uint16_t>(~kPackTurned);
    }
    ++unplaced;
  }
  result.appendList(items);
  *items = result;
  return unplaced;
}
