// One walk of a folder at the floor (FloorWalk.h) as a whole process: the peer
// of a Locate run whose Applications folder is that folder.
//
//   bench_folder_walk DIR
#include <cstdio>

#include "FloorWalk.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  return bench::FloorWalk(argv[1]) < 0 ? 1 : 0;
}
