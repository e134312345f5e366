// The resources the build generates load and hold everything the program draws.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PackBytes.h"
#include "toolkit/TexturePack.h"

namespace {

// Loads the generated texture pack from the resource directory. It checks that the pack holds one
// image per entry of SkinImageSizes, each at its listed width and height. It then packs them with
// a 1024 limit and expects a single page no wider than 256.
TEST(GeneratedSkin, HoldsEveryImageIdAtItsSizeOnOnePage) {
  // The deleter calls destroy rather than delete, pairing with TexturePack::create.
  std::unique_ptr<TexturePack, void (*)(TexturePack*)> pack(TexturePack::create(),
                                                           [](TexturePack* p) { p->destroy(); });
  const std::string path = std::string(VARN_RES_DIR) + "/texturepack";
  ASSERT_GT(pack->load(path.c_str()), 0) << path;
  EXPECT_EQ(pack->images().count, SkinImageSizes().size());
  for (const SkinImageSize& s : SkinImageSizes()) {
    SCOPED_TRACE(s.id);
    const TexturePackImage* image = pack->findImage(static_cast<uint32_t>(s.id));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, s.w);
    EXPECT_EQ(image->height, s.h);
  }
  // The page callback returns 1 for every page, and the test expects pack to return 0.
  EXPECT_EQ(pack->pack(1024, [](TexturePage&) { return 1u; }), 0);
  ASSERT_EQ(pack->pages().size(), 1u);
  EXPECT_LE(pack->pages()[0].width, 256);
}

}  // namespace
