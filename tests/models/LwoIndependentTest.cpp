// Checks against files and tools this program did not make: LightWave
// objects shipped by the Debian package assimp-testmodels are read with the
// counts they hold, and objects this program writes are read by the assimp
// command-line tool (package assimp-utils). Skipped when those are absent.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "models/3dmfmodel/Load3DMF.h"
#include "models/LwoReader.h"

namespace {

const std::string kModels = "/usr/share/assimp/models/";

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

TEST(LwoIndependentFiles, ReadsThePackagedObjectsWithTheirCounts) {
  if (!Exists(kModels + "LWO")) GTEST_SKIP() << "assimp-testmodels is not installed";
  struct Case {
    const char* file;
    std::vector<std::pair<size_t, size_t>> layers;  // points / polygons
    size_t surfaces;
    const char* clip;  // image name of clip 1, or null
    int projection;    // of the first surface's first colour layer, or -1
  };
  const Case cases[] = {
      {"LWO2/boxuv.lwo", {{24, 6}}, 1, "boxuv.png", 5},
      {"LWO2/uvtest.lwo", {{64, 16}}, 16, "uvtest.png", 5},
      // Both hold the tag "DkBlu" with no SURF chunk and no polygon: it gets a
      // default surface after those of the file.
      {"LWO2/hierarchy.lwo", {{8, 6}, {266, 288}, {8, 6}, {8, 6}}, 4, nullptr, -1},
      {"LWO2/MappingModes/earth_uv_cylindrical_y.lwo", {{266, 288}}, 2,
       "Q:ASSIMP/coordsys/test/models/LWO/LWO2/MappingModes/earthCylindric.jpg", 5},
      {"LWOB/MappingModes/bluewithcylindrictexz.lwo", {{8, 6}}, 1, nullptr, 1},
      {"LWOB/sphere_with_mat_gloss_10pc.lwo", {{266, 288}}, 1, nullptr, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    uint32_t id = 0, pos = 0;
    auto m = ReadLwoFile(kModels + "LWO/" + c.file, &id, &pos);
    ASSERT_TRUE(m) << std::hex << id << " at " << std::dec << pos;
    ASSERT_EQ(m->layers.size(), c.layers.size());
    for (size_t i = 0; i < c.layers.size(); ++i) {
      EXPECT_EQ(m->layers[i].points.size(), c.layers[i].first);
      EXPECT_EQ(m->layers[i].polygons.size(), c.layers[i].second);
    }
    EXPECT_EQ(m->surfaces.size(), c.surfaces);
    if (c.clip) {
      const LwoClip* clip = FindLwoClip(m->clips, 1);
      ASSERT_TRUE(clip);
      EXPECT_EQ(clip->imageName, c.clip);
    }
    if (c.projection >= 0) {
      ASSERT_FALSE(m->surfaces[0].color.layers.empty());
      EXPECT_EQ(m->surfaces[0].color.layers[0].imageMap.projection, c.projection);
    }
  }
}

TEST(LwoIndependentFiles, EveryPackagedObjectReadsAndTheEmptyOneFails) {
  if (!Exists(kModels + "LWO")) GTEST_SKIP() << "assimp-testmodels is not installed";
  FILE* list = popen(("find " + kModels + "LWO -name '*.lwo' | sort").c_str(), "r");
  ASSERT_TRUE(list);
  char line[1024];
  int files = 0;
  while (std::fgets(line, sizeof line, list)) {
    std::string path(line);
    path.erase(path.find_last_not_of("\n") + 1);
    SCOPED_TRACE(path);
    EXPECT_TRUE(ReadLwoFile(path));
    ++files;
  }
  pclose(list);
  EXPECT_GE(files, 30);
  EXPECT_FALSE(ReadLwoFile(kModels + "invalid/empty.lwo"));
}

std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

// Two meshes; only the first has texture coordinates.
const char* kTwoMeshesOneWithUVs =
    "3DMetafile\n"
    "TriMesh ( 2 0 0 0 4 0 0 1 2 0 2 3  -1 0 0  1 0.5 0  1 1 -2  0 1 0.25  0 0 0 1 1 0 False )\n"
    "AttributeArray ( 2 0 2 0 0  0 0  1 0  1 1  0.25 0.75 )\n"
    "TriMesh ( 1 0 0 0 3 0 2 1 0  5 5 5  6 5 5  5 6 -5  0 0 0 1 1 1 True )\n";

TEST(LwoIndependentTool, AssimpReadsTheExportedObject) {
  if (RunCommand("command -v assimp").empty()) GTEST_SKIP() << "assimp-utils is not installed";
  std::string error;
  auto mesh = Load3DMFFromBytes(reinterpret_cast<const uint8_t*>(kTwoMeshesOneWithUVs), std::strlen(kTwoMeshesOneWithUVs), error);
  ASSERT_TRUE(mesh) << error;
  const std::string folder = ::testing::TempDir() + "assimp_check";
  ASSERT_TRUE(mesh->writeLWO(folder, "crate"));
  const std::string info = RunCommand("assimp info '" + folder + "/crate.lwo' 2>&1");
  EXPECT_NE(info.find("Meshes:             2"), std::string::npos) << info;
  EXPECT_NE(info.find("Materials:          2"), std::string::npos) << info;
  EXPECT_NE(info.find("Faces:              3"), std::string::npos) << info;
  EXPECT_NE(info.find("'Pixmap0'"), std::string::npos) << info;
  EXPECT_NE(info.find("'Pixmap1'"), std::string::npos) << info;
  // Through assimp's OBJ export: the texture files and the UVs of the file
  // (v as the 3DMF file gave it, since the object stores 1 - v of the mesh).
  RunCommand("assimp export '" + folder + "/crate.lwo' '" + folder + "/crate.obj' 2>&1");
  std::ifstream mtlFile(folder + "/crate.mtl"), objFile(folder + "/crate.obj");
  std::stringstream mtl, obj;
  mtl << mtlFile.rdbuf();
  obj << objFile.rdbuf();
  EXPECT_NE(mtl.str().find("Pixmap0.png"), std::string::npos) << mtl.str();
  EXPECT_NE(mtl.str().find("Pixmap1.png"), std::string::npos) << mtl.str();
  EXPECT_NE(obj.str().find("vt 0.25 0.75"), std::string::npos) << obj.str();
  EXPECT_NE(obj.str().find("v -6 5 -5"), std::string::npos) << obj.str();
  RunCommand("rm -rf '" + folder + "'");
}

}  // namespace
