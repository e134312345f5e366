// A small geometry tag body for the viewer tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>

#include "../codex/TagFixture.h"
#include "models/Geometry.h"

namespace geomfixture {

// The body bytes of a one-triangle geometry spanning (0, 0, 0) to (3, 4, 0).
inline fixture::Bytes TriangleBody() {
  Geometry g;
  const float lo[3] = {0, 0, 0}, hi[3] = {3, 4, 0}, pivot[3] = {0, 0, 0};
  g.setHeader(0, 0, lo, hi, pivot);
  EXPECT_TRUE(g.setMaterialCount(1));
  g.setMaterial(0, "stone", 0);
  EXPECT_TRUE(g.setVertexCount(3));
  g.setVertex(0, 0, 0, 0);
  g.setVertex(1, 3, 0, 0);
  g.setVertex(2, 0, 4, 0);
  EXPECT_TRUE(g.setTriangleCount(1));
  for (int c = 0; c < 3; ++c) g.setCorner(0, c, static_cast<uint16_t>(c), 0, 0);
  g.finishTriangle(0, 0, 0, 1);
  FILE* f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  EXPECT_TRUE(g.write(f, 0));
  std::fseek(f, 0, SEEK_END);
  fixture::Bytes bytes(static_cast<size_t>(std::ftell(f)));
  std::rewind(f);
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
  return bytes;
}

}  // namespace geomfixture
