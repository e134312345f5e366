#include "core/LargeHeap.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace {

constexpr size_t kPage = 4096;

// Pages of [data, data + bytes) that are resident.
size_t ResidentPages(void* data, size_t bytes) {
  std::vector<unsigned char> flags(bytes / kPage);
  if (mincore(data, bytes, flags.data()) != 0) return 0;
  size_t n = 0;
  for (unsigned char f : flags) n += f & 1;
  return n;
}

}  // namespace

TEST(LargeHeap, PrefaultKeepsTheBytesOfEveryRange) {
  std::vector<uint8_t> bytes(64 * kPage + 123);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 131 + 7);
  const std::vector<uint8_t> before = bytes;
  struct Case {
    size_t offset, length;
  } cases[] = {{0, bytes.size()}, {1, 5 * kPage + 17}, {kPage - 1, 3 * kPage}, {3, 10}, {0, 0}};
  for (const Case& c : cases) {
    PrefaultMemory(bytes.data() + c.offset, c.length);
    EXPECT_EQ(bytes, before) << "offset " << c.offset << ", " << c.length << " bytes";
  }
}

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

TEST(LargeHeap, PrefaultMakesFreshPagesResidentInOneCall) {
  const size_t length = 32 * kPage;
  auto fresh = [&] {
    void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
  };
  // Whether this system populates at all (an emulator or a kernel before
  // 5.14 may not): then the pages are left to their first touch.
  uint8_t* probe = fresh();
  ASSERT_NE(probe, nullptr);
  const bool populates = madvise(probe, length, MADV_POPULATE_WRITE) == 0 && ResidentPages(probe, length) == length / kPage;
  munmap(probe, length);

  uint8_t* pages = fresh();
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(ResidentPages(pages, length), 0u) << "a fresh mapping has no pages yet";
  // A range that starts inside the first page: only whole pages are given.
  PrefaultMemory(pages + 100, length - 100);
  EXPECT_EQ(ResidentPages(pages, length), populates ? length / kPage - 1 : 0u);
  for (size_t i = 0; i < length; i += kPage) EXPECT_EQ(pages[i], 0) << "populated pages read as zero";
  munmap(pages, length);
}
