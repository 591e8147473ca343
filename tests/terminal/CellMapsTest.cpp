// A picture's cells are made once for each size and depth it is drawn at:
// a window drawn again at a size it had, or a second window of the same
// picture, finds them; memory stays bounded however many sizes it went
// through.
#include <gtest/gtest.h>

#include <string>

#include "backends/terminal/CellMaps.h"

namespace {

std::shared_ptr<const std::string> Source(const std::string& bytes) {
  return std::make_shared<const std::string>(bytes);
}

// Looks the map up; a map made is marked with `mark`. Answers the mark of the
// map found.
int Mark(const std::shared_ptr<const std::string>& data, int columns, int rows, int depth,
         int mark) {
  bool made = false;
  CellMap& map = CellMapFor(data, columns, rows, depth, &made);
  if (made) map.blocks = {BlockCell{L' ', mark, 0}};
  return map.blocks.empty() ? -1 : map.blocks.front().foreground;
}

TEST(CellMaps, AreMadeOnceForEachPictureSizeAndDepth) {
  auto splash = Source("the splash's bytes"), copy = Source("the splash's bytes"),
       other = Source("another picture's bytes");
  struct Step {
    const char* what;
    const std::shared_ptr<const std::string>& data;
    int columns, rows, depth;
    int found;  // the mark of the map found; a new map is marked with its step
  } steps[] = {
      {"first screen", splash, 55, 9, 5, 0},
      {"drawn again", splash, 55, 9, 5, 0},
      {"resized", splash, 40, 6, 5, 2},
      {"resized back", splash, 55, 9, 5, 0},
      {"and again", splash, 40, 6, 5, 2},
      {"a second window of the same picture", copy, 55, 9, 5, 0},
      {"another picture", other, 55, 9, 5, 6},
      {"another depth", splash, 55, 9, 3, 7},
  };
  for (int step = 0; step < static_cast<int>(std::size(steps)); ++step) {
    const Step& s = steps[step];
    EXPECT_EQ(Mark(s.data, s.columns, s.rows, s.depth, step), s.found) << s.what;
  }
}

TEST(CellMaps, TheLeastRecentlyDrawnGoBeyondTheFewKept) {
  auto splash = Source("a picture resized through many sizes");
  EXPECT_EQ(Mark(splash, 80, 10, 5, 1), 1);
  for (int columns = 10; columns < 40; ++columns) Mark(splash, columns, 4, 5, columns);
  EXPECT_EQ(Mark(splash, 39, 4, 5, 0), 39) << "the size drawn last is kept";
  EXPECT_EQ(Mark(splash, 80, 10, 5, 2), 2) << "the size drawn first is made again";
}

TEST(CellMaps, ImagesWithoutDataShareNothing) {
  EXPECT_EQ(Mark(nullptr, 55, 9, 5, 1), 1);
  EXPECT_EQ(Mark(nullptr, 55, 9, 5, 2), 2);
}

}  // namespace
