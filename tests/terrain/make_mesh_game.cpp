// Writes a game folder holding a synthetic map mesh (MeshGame.h):
//   make_mesh_game FOLDER CHUNK_COLUMNS CHUNK_ROWS [mismatched-dmap | detail | paint | short-media | bad-dmap]
#include <cstdio>
#include <cstdlib>

#include "MeshGame.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: make_mesh_game FOLDER CHUNK_COLUMNS CHUNK_ROWS [mismatched-dmap | detail | paint | short-media | bad-dmap]\n");
    return 2;
  }
  if (!meshfixture::WriteMeshGame(argv[1], std::atoi(argv[2]), std::atoi(argv[3]), argc > 4 ? argv[4] : "")) {
    std::fprintf(stderr, "make_mesh_game: could not write the tags\n");
    return 1;
  }
  return 0;
}
