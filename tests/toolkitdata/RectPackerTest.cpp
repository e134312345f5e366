/*
 * Tests the rectangle packer: ChoosePageSize against a table of areas and side limits, and
 * PackRectangles through a Recorder whose callbacks log each page-size request, page opening,
 * placement and end of round as text, so each test compares the exact sequence of calls. Items
 * keeps PackItems in a vector linked into a PackItemList, and order() walks the newer links to see
 * how packing relinks the list. RecNewPage counts pages and RecPlace stamps each item with the
 * newest page index, which the overlap test needs to compare only items on one page.
 */
#include "toolkitdata/RectPacker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ChoosePageSize, FollowsThePageSizeRuleTable) {
  struct Case {
    int area, max, width, height;
  } cases[] = {
      {0, 1024, 128, 128},
      {5000, 1024, 128, 128},        // d = 13: 128 x 64 raised to 128 x 128
      {100000, 1024, 512, 256},      // d = 17
      {3000000, 1024, 1024, 1024},   // d = 21: 2048 clamped
      {65536, 1024, 512, 256},       // 15/16 of 2^16 is too small
      {61440, 1024, 256, 256},       // exactly 15/16 of 2^16
      {3000000, 256, 256, 256},      // slack rule lowers d, then the clamp
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    int w = 0, h = 0;
    // ChoosePageSize returns the height it chose besides writing both sides; an area of 61440,
    // exactly 15/16 of 2^16, stays at 256 x 256, while 65536 moves up to 512 x 256.
    EXPECT_EQ(ChoosePageSize(c.area, c.max, c.max, &w, &h), c.height);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
  }
}

struct Recorder {
  std::vector<std::string> calls;
  int maxSide = 1024;
  int pageWidth = 0, pageHeight = 0, pages = 0;
  // When set, RecNewPage reports each page as refused.
  bool refusePages = false;
};

void RecPageSize(void* u, int area, int* w, int* h) {
  auto* r = static_cast<Recorder*>(u);
  // Sizes come from the real ChoosePageSize, so the recorder only observes; the logged area is
  // what the packer asked for.
  ChoosePageSize(area, r->maxSide, r->maxSide, w, h);
  r->calls.push_back("size " + std::to_string(area));
}
int RecNewPage(void* u, int w, int h) {
  auto* r = static_cast<Recorder*>(u);
  r->calls.push_back("page " + std::to_string(w) + "x" + std::to_string(h));
  return r->refusePages ? 0 : (++r->pages, 1);
}
void RecPlace(void* u, PackItem* it) {
  auto* r = static_cast<Recorder*>(u);
  // Items go on the page opened last, index pages - 1; in every recorded sequence a placement
  // follows its page call.
  it->page = static_cast<uint16_t>(r->pages - 1);
  r->calls.push_back("place " + std::to_string(it->width) + "x" + std::to_string(it->height) +
                     " at " + std::to_string(it->x) + "," + std::to_string(it->y) +
                     (it->flags & kPackTurned ? " turned" : ""));
}
void RecDone(void* u) { static_cast<Recorder*>(u)->calls.push_back("done"); }

// Aggregate order: page size, new page, place, done.
const PackCallbacks kRecorderCallbacks{RecPageSize, RecNewPage, RecPlace, RecDone};

struct Items {
  std::vector<PackItem> storage;
  PackItemList list;
  // storage is sized once and never grows, so the element pointers appended to the list stay
  // valid; every item gets the same flags.
  explicit Items(std::vector<std::pair<int, int>> sizes, uint16_t flags = 0) : storage(sizes.size()) {
    for (size_t i = 0; i < sizes.size(); ++i) {
      storage[i].width = static_cast<uint16_t>(sizes[i].first);
      storage[i].height = static_cast<uint16_t>(sizes[i].second);
      storage[i].flags = flags;
      list.append(&storage[i]);
    }
  }
  std::vector<PackItem*> order() const {
    std::vector<PackItem*> out;
    for (PackItem* it = list.first; it; it = it->newer)
      out.push_back(it);
    return out;
  }
};

TEST(PackRectangles, PlacesOneItemAtTheCornerOfASmallPage) {
  Items items({{100, 50}});
  Recorder rec;
  // 100 x 50 gives area 5000, raised to a 128 x 128 page; placing leaves the flags exactly
  // kPackPlaced.
  EXPECT_EQ(PackRectangles(kRecorderCallbacks, &rec, &items.list), 0);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"size 5000", "page 128x128",
                                                 "place 100x50 at 0,0", "done"}));
  EXPECT_EQ(items.storage[0].flags, kPackPlaced);
}

TEST(PackRectangles, TriesTheSpaceBelowFirstThenRightThenOlder) {
  Items items({{32, 32}, {64, 32}, {64, 64}});
  Recorder rec;
  // Total area 1024 + 2048 + 4096 = 7168; the items go down the left column at y 0, 64 and 96.
  PackRectangles(kRecorderCallbacks, &rec, &items.list);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"size 7168", "page 128x128",
                                                 "place 64x64 at 0,0", "place 64x32 at 0,64",
                                                 "place 32x32 at 0,96", "done"}));
  // The list is relinked in placement order.
  const auto order = items.order();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], &items.storage[2]);
  EXPECT_EQ(order[1], &items.storage[1]);
  EXPECT_EQ(order[2], &items.storage[0]);
  EXPECT_EQ(items.list.count, 3u);
}

TEST(PackRectangles, LaysTallTurnableItemsLandscapeAndGivesBackTheirSize) {
  Items items({{20, 60}}, kPackMayTurn);
  Recorder rec;
  PackRectangles(kRecorderCallbacks, &rec, &items.list);
  // calls[2] is the first placement, after the size and page entries. The item lies 60 x 20 on the
  // page, yet the callback and the stored fields keep 20 x 60; kPackTurned tells users to swap the
  // sides.
  EXPECT_EQ(rec.calls[2], "place 20x60 at 0,0 turned");
  EXPECT_EQ(items.storage[0].width, 20);
  EXPECT_EQ(items.storage[0].height, 60);
  EXPECT_EQ(items.storage[0].flags, kPackPlaced | kPackMayTurn | kPackTurned);
}

TEST(PackRectangles, LeavesTallItemsUprightWithoutTheTurnFlag) {
  Items items({{20, 60}});
  Recorder rec;
  PackRectangles(kRecorderCallbacks, &rec, &items.list);
  EXPECT_EQ(rec.calls[2], "place 20x60 at 0,0");
}

TEST(PackRectangles, CallsNothingForAnEmptyList) {
  PackItemList list;
  Recorder rec;
  // An empty list draws no size, page or done call at all and counts as success.
  EXPECT_EQ(PackRectangles(kRecorderCallbacks, &rec, &list), 0);
  EXPECT_TRUE(rec.calls.empty());
}

TEST(PackRectangles, OpensAnotherPageForWhatTheFirstCannotHold) {
  // Each 128 x 128 item fills a page; the second round starts at the
  // remaining area again.
  Items items({{200, 100}, {200, 100}, {200, 100}});
  Recorder rec;
  rec.maxSide = 256;
  EXPECT_EQ(PackRectangles(kRecorderCallbacks, &rec, &items.list), 0);
  // Round one asks for all 60000, gets 256 x 256 and stacks two items at y 0 and 100, since a
  // third would end at 300; round two asks only for the 20000 left and gets 256 x 128.
  std::vector<std::string> expected = {
      "size 60000", "page 256x256", "place 200x100 at 0,0", "place 200x100 at 0,100", "done",
      "size 20000", "page 256x128", "place 200x100 at 0,0", "done"};
  EXPECT_EQ(rec.calls, expected);
}

TEST(PackRectangles, AsksForTwiceTheAreaUntilAWideItemFits) {
  Items items({{200, 10}});
  Recorder rec;
  EXPECT_EQ(PackRectangles(kRecorderCallbacks, &rec, &items.list), 0);
  // Each doubling asks for a size again without opening a page: 2000 to 8000 stay 128 wide, and
  // 16000 is over 15/16 of 2^14, so it gets 256 x 128.
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"size 2000", "size 4000", "size 8000",
                                                 "size 16000", "page 256x128",
                                                 "place 200x10 at 0,0", "done"}));
}

TEST(PackRectangles, RefusesAnItemLargerThanTheLargestPageInsteadOfLooping) {
  Items items({{300, 10}, {10, 10}});
  Recorder rec;
  rec.maxSide = 256;
  // The result counts refused items: the 300-wide item never fits a 256 page, yet the 10 x 10 one
  // is still placed.
  EXPECT_EQ(PackRectangles(kRecorderCallbacks, &rec, &items.list), 1);
  EXPECT_EQ(items.storage[0].flags & kPackPlaced, 0);
  EXPECT_EQ(items.storage[1].flags & kPackPlaced, kPackPlaced);
  // Placed items come first, the refused one last.
  const auto order = items.order();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], &items.storage[1]);
  EXPECT_EQ(order[1], &items.storage[0]);
}

TEST(PackRectangles, GivesBackTheTrueSizeOfARefusedTurnedItem) {
  Items items({{10, 2000}}, kPackMayTurn);
  Recorder rec;
  // Turned, the item is still 2000 long, past the 1024 limit, so it is refused with its true size
  // and neither the placed nor the turned flag.
  EXPECT_EQ(PackRectangles(kRecorderCallbacks, &rec, &items.list), 1);
  EXPECT_EQ(items.storage[0].width, 10);
  EXPECT_EQ(items.storage[0].height, 2000);
  EXPECT_EQ(items.storage[0].flags, kPackMayTurn);
}

TEST(PackRectangles, KeepsTheItemsOfARefusedPageUnplaced) {
  Items items({{10, 10}});
  Recorder rec;
  rec.refusePages = true;
  EXPECT_EQ(PackRectangles(kRecorderCallbacks, &rec, &items.list), 1);
  EXPECT_EQ(items.list.count, 1u);
  EXPECT_EQ(items.storage[0].flags & kPackPlaced, 0);
}

TEST(PackRectangles, PlacesManyItemsWithoutOverlap) {
  std::vector<std::pair<int, int>> sizes;
  for (int i = 0; i < 200; ++i)
    sizes.push_back({1 + (i * 37) % 23, 1 + (i * 11) % 29});
  Items items(sizes, kPackMayTurn);
  Recorder rec;
  rec.maxSide = 128;
  ASSERT_EQ(PackRectangles(kRecorderCallbacks, &rec, &items.list), 0);
  for (size_t a = 0; a < items.storage.size(); ++a) {
    const PackItem& p = items.storage[a];
    const int pw = (p.flags & kPackTurned) ? p.height : p.width;
    const int ph = (p.flags & kPackTurned) ? p.width : p.height;
    ASSERT_LE(p.x + pw, 128);
    ASSERT_LE(p.y + ph, 128);
    for (size_t b = a + 1; b < items.storage.size(); ++b) {
      const PackItem& q = items.storage[b];
      if (q.page != p.page)
        continue;
      const int qw = (q.flags & kPackTurned) ? q.height : q.width;
      const int qh = (q.flags & kPackTurned) ? q.width : q.height;
      // Two rectangles are apart when one lies wholly left, right, above or below the other;
      // shared edges are allowed.
      const bool apart = p.x + pw <= q.x || q.x + qw <= p.x || p.y + ph <= q.y || q.y + qh <= p.y;
      ASSERT_TRUE(apart) << a << " overlaps " << b;
    }
  }
}

}  // namespace
