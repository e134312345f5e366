// The resources the build generates load and hold everything the program draws.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "PackBytes.h"
#include "toolkitdata/TexturePack.h"

namespace {

TEST(GeneratedSkin, HoldsEveryImageIdAtItsSizeOnOnePage) {
  // The pack comes from create() and must go back through destroy(), so the unique_ptr takes
  // destroy as its deleter.
  std::unique_ptr<TexturePack, void (*)(TexturePack*)> pack(TexturePack::create(),
                                                           [](TexturePack* p) { p->destroy(); });
  const std::string path = std::string(VARN_RES_DIR) + "/texturepack";
  // load returns a positive value on success; the path goes into the failure message.
  ASSERT_GT(pack->load(path.c_str()), 0) << path;
  EXPECT_EQ(pack->images().count, SkinImageSizes().size());
  // With the count check above, each entry found at its exact size means the pack holds these
  // images and no others.
  for (const SkinImageSize& s : SkinImageSizes()) {
    SCOPED_TRACE(s.id);
    const TexturePackImage* image = pack->findImage(static_cast<uint32_t>(s.id));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, s.w);
    EXPECT_EQ(image->height, s.h);
  }
  // Packing into pages up to 1024 must refuse nothing, and the whole skin must fit one page at
  // most 256 wide.
  EXPECT_EQ(pack->pack(1024, [](TexturePage&) { return 1u; }), 0);
  ASSERT_EQ(pack->pages().size(), 1u);
  EXPECT_LE(pack->pages()[0].width, 256);
}

// The font is made from DejaVu Sans, whose licence must travel with it.
TEST(GeneratedFont, ShipsTheDejaVuLicenceBesideIt) {
  std::ifstream font(std::string(VARN_RES_DIR) + "/tessel.varnfont", std::ios::binary);
  ASSERT_TRUE(font.good());
  std::ifstream licence(std::string(VARN_RES_DIR) + "/DejaVu-LICENSE.txt");
  ASSERT_TRUE(licence.good());
  std::stringstream text;
  text << licence.rdbuf();
  EXPECT_NE(text.str().find("Copyright (c) 2003 by Bitstream, Inc."), std::string::npos);
  EXPECT_NE(text.str().find("Permission is hereby granted, free of charge"), std::string::npos);
  EXPECT_NE(text.str().find("DejaVu changes are in public domain"), std::string::npos);
}

}  // namespace
