// The queue of interface-image draws and its flush.
#include "toolkit/TextureQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Lets unique_ptr release the pack through destroy() instead of delete.
struct PackDeleter {
  void operator()(TexturePack* p) const { p->destroy(); }
};

// A placed image w x h on page.
TexturePackImage PlacedImage(int w, int h, uint16_t page) {
  TexturePackImage image;
  image.width = static_cast<uint16_t>(w);
  image.height = static_cast<uint16_t>(h);
  image.flags = kPackPlaced;
  image.page = page;
  return image;
}

TEST(TexturePackQueue, HandsQueuedDrawsToTheFlushSortedByPage) {
  std::unique_ptr<TexturePack, PackDeleter> pack(TexturePack::create());
  // a is on page 1 and is queued first, b is on page 0 and is queued second.
  TexturePackImage a = PlacedImage(4, 4, 1), b = PlacedImage(2, 2, 0);
  std::vector<TextureDraw> seen;
  auto previous = SetTextureFlushHook(
      [&](const TextureDraw* d, int n) { seen.assign(d, d + n); });
  // The fourth number lands in sw and the last in orientation, as the checks below read back.
  QueueTextureImage(pack.get(), &a, 1, 2, 3, 4, 6);
  QueueTextureImage(pack.get(), &b, 5, 6, 7, 8, 0);
  FlushTextureQueue(1);
  ASSERT_EQ(seen.size(), 2u);
  // b comes first because its page is lower, although it was queued second.
  EXPECT_EQ(seen[0].image, &b);
  EXPECT_EQ(seen[1].image, &a);
  EXPECT_EQ(seen[1].sw, 4);
  EXPECT_EQ(seen[1].orientation, 6);
  // Flushing an empty queue still calls the hook, with n = 0, so seen is emptied.
  FlushTextureQueue(0);
  EXPECT_TRUE(seen.empty());
  // A full queue flushes itself rather than overrunning.
  for (int i = 0; i < 70; ++i)
    QueueTextureImage(pack.get(), nullptr, i, 0, 1, 1, 0);
  // The 65th queued draw makes the full queue flush its 64 entries, leaving 6 for the explicit
  // flush.
  EXPECT_EQ(seen.size(), 64u);
  FlushTextureQueue(0);
  EXPECT_EQ(seen.size(), 6u);
  // Restores the earlier hook so later tests get the usual flush.
  SetTextureFlushHook(previous);
}

}  // namespace
