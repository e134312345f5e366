// Packs small rectangles (interface images, font glyphs) into texture pages:
// first fit with guillotine cuts, one page at a time. Knows nothing of
// pixels or OpenGL; the caller copies pixels and makes textures through
// callbacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The head shared by every packable item (texture-pack images, glyphs).
struct PackItem {
  PackItem* older = nullptr;
  PackItem* newer = nullptr;
  uint16_t x = 0, y = 0;          // position in its page (set by the packer)
  uint16_t width = 0, height = 0; // size in pixels
  uint16_t flags = 0;             // kPackPlaced | kPackMayTurn | kPackTurned
  uint16_t page = 0;              // page index (set by the place callback)
};

enum PackItemFlags : uint16_t {
  kPackPlaced = 1,   // set by the packer once the item has a page position
  kPackMayTurn = 2,  // set by the caller: the item may be stored turned
  kPackTurned = 4,   // set by the packer: stored with rows and columns exchanged
};

// A doubly linked list of items; it does not own them.
struct PackItemList {
  PackItem* first = nullptr;
  PackItem* last = nullptr;
  uint32_t count = 0;

  // Appends item as the newest entry.
  void append(PackItem* item);
  // Unlinks item (which must be in this list).
  void remove(PackItem* item);
  // Moves every item of other to the end of this list.
  void appendList(PackItemList* other);
};

// The caller's side of a pack run; user is handed back unchanged.
struct PackCallbacks {
  // Chooses the size of the next page for an area.
  void (*pageSize)(void* user, int area, int* width, int* height);
  // Makes an empty page of that size the last page; nonzero on success.
  int (*newPage)(void* user, int width, int height);
  // Copies one placed item into the last page.
  void (*place)(void* user, PackItem* item);
  // The last page is complete.
  void (*pageDone)(void* user);
};

// The page-size rule: the smallest power of two whose 15/16 hold the area,
// lowered while its slack exceeds a quarter of the largest page, split into
// width >= height, clamped to the maxima and raised to at least 128.
// Returns the height.
int ChoosePageSize(int area, int maxWidth, int maxHeight, int* width, int* height);

// Sort order of items: width descending, then area descending.
bool ComparePackItems(const PackItem* a, const PackItem* b);

// Packs every item of the list. Afterwards the list holds the items in
// placement order; placed items have flag 1, x, y and page set. Items that
// fit no page the callback offers (larger than the largest page) are left
// unplaced at the end of the list. Returns the number of unplaced items.
int PackRectangles(const PackCallbacks& callbacks, void* user, PackItemList* items);

// Packs every item of the list into new pages of Page (width, height,
// texture, pixels) no larger than maxSide square, appended to pages, with
// bytesPerPixel bytes a pixel: copy(page, item) copies a placed item into
// its page, and each finished page goes to upload, which returns its
// texture, before its pixels are freed. Returns the number of unplaced items.
template <class Page, class Copy, class Upload>
int PackIntoPages(PackItemList* items, int maxSide, int bytesPerPixel, std::vector<Page>* pages, const Copy& copy,
                  const Upload& upload) {
  struct Run {
    std::vector<Page>* pages;
    const Copy* copy;
    const Upload* upload;
    int maxSide;
    int bytesPerPixel;
  } run{pages, &copy, &upload, maxSide, bytesPerPixel};
  const PackCallbacks callbacks{
      [](void* user, int area, int* width, int* height) {
        const Run* r = static_cast<Run*>(user);
        ChoosePageSize(area, r->maxSide, r->maxSide, width, height);
      },
      [](void* user, int width, int height) {
        Run* r = static_cast<Run*>(user);
        Page page;
        page.width = width;
        page.height = height;
        page.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * r->bytesPerPixel, 0);
        r->pages->push_back(std::move(page));
        return 1;
      },
      [](void* user, PackItem* item) {
        Run* r = static_cast<Run*>(user);
        item->page = static_cast<uint16_t>(r->pages->size() - 1);
        (*r->copy)(r->pages->back(), item);
      },
      [](void* user) {
        Run* r = static_cast<Run*>(user);
        Page& page = r->pages->back();
        page.texture = (*r->upload)(page);
        page.pixels.clear();
        page.pixels.shrink_to_fit();
      }};
  return PackRectangles(callbacks, &run, items);
}
