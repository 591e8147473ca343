// Makes one file of the demo game's data: SIZE bytes that look like game
// data to a compressor (none of it repeats), the same for the same SEED on
// every build.
//
//   MakeGameData FILE SIZE SEED
#include <stdio.h>
#include <stdlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

uint64_t SplitMix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 4) {
    fprintf(stderr, "usage: MakeGameData FILE SIZE SEED\n");
    return 2;
  }
  unsigned long long size = strtoull(argv[2], nullptr, 10);
  uint64_t state = 1469598103934665603ull;
  for (const char* c = argv[3]; *c != '\0'; ++c)
    state = (state ^ static_cast<unsigned char>(*c)) * 1099511628211ull;
  FILE* file = fopen(argv[1], "wb");
  if (file == nullptr) {
    perror(argv[1]);
    return 1;
  }
  std::vector<uint64_t> block(8192);
  while (size > 0) {
    for (uint64_t& word : block) word = SplitMix(state);
    size_t bytes = size < block.size() * 8 ? static_cast<size_t>(size) : block.size() * 8;
    if (fwrite(block.data(), 1, bytes, file) != bytes) {
      perror(argv[1]);
      return 1;
    }
    size -= bytes;
  }
  return fclose(file) == 0 ? 0 : 1;
}
