// The pictures' cell maps, the most recently drawn first.
#include "backends/terminal/CellMaps.h"

#include <list>

namespace {

// Enough for the sizes a window goes through as its terminal is resized, and
// for the few pictures a screen shows.
constexpr size_t kKept = 8;

struct Kept {
  std::shared_ptr<const std::string> data;
  int columns, rows, depth;
  CellMap map;
};

std::list<Kept>& Maps() {
  static auto* maps = new std::list<Kept>;
  return *maps;
}

bool SamePicture(const std::string& x, const std::string& y) {
  return &x == &y || x == y;
}

}  // namespace

CellMap& CellMapFor(const std::shared_ptr<const std::string>& data, int columns, int rows,
                    int depth, bool* made) {
  *made = true;
  if (data == nullptr) {
    static CellMap* unkept = new CellMap;
    *unkept = CellMap();
    return *unkept;
  }
  std::list<Kept>& maps = Maps();
  for (auto kept = maps.begin(); kept != maps.end(); ++kept) {
    if (kept->columns != columns || kept->rows != rows || kept->depth != depth ||
        !SamePicture(*kept->data, *data))
      continue;
    maps.splice(maps.begin(), maps, kept);
    *made = false;
    return maps.front().map;
  }
  maps.push_front({data, columns, rows, depth, CellMap()});
  if (maps.size() > kKept) maps.pop_back();
  return maps.front().map;
}
