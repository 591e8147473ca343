// Ancillary PNG chunks cannot make a picture cost more than its pixels: not
// a text chunk that claims far more than the file holds, nor compressed
// chunks that each inflate to megabytes.
#include <png.h>
#include <zlib.h>

#include <string>

#include "IsolatedImport.h"
#include "support/ImageFiles.h"

namespace {

const images::TwoTone kPicture{55, 23, {90, 40, 30, 255}, {200, 120, 60, 128}};

images::Bytes Palette() {
  return images::EncodePng(kPicture, {PNG_COLOR_TYPE_PALETTE, 8});
}

// A zTXt chunk whose text inflates to `bytes` letters.
images::Bytes CompressedText(size_t bytes) {
  std::string text(bytes, 'A');
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  images::Bytes chunk{'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};  // keyword, NUL, method 0
  size_t header = chunk.size();
  chunk.resize(header + size);
  compress2(chunk.data() + header, &size, reinterpret_cast<const Bytef*>(text.data()),
            static_cast<uLong>(text.size()), Z_BEST_COMPRESSION);
  chunk.resize(header + size);
  return chunk;
}

class PngChunkBombTest : public ImportHardeningTest {
 protected:
  images::ScratchFolder scratch;
};

TEST_F(PngChunkBombTest, TextClaimingTwoGigabytesIsRefusedWithoutTheMemory) {
  images::Bytes png = images::FuzzSeed("graphics_import", "damaged-text-chunks.png");
  ASSERT_EQ(png.size(), 132u);
  IsolatedImport result = ImportInChild(scratch.Write("Splash.jpg", png));
  ASSERT_TRUE(result.finished) << "the import crashed";
  EXPECT_EQ(result.status, codecBadDataErr);
  EXPECT_EQ(result.width, 0u);
  EXPECT_LT(result.grownKilobytes, 16 << 10);
}

// 48 chunks of 6 MB of text each, under 400 KB in the file.
TEST_F(PngChunkBombTest, CompressedTextsDoNotAddUp) {
  images::Bytes png = Palette();
  images::Bytes text = CompressedText(6u << 20);
  for (int i = 0; i < 48; ++i) png = images::WithPngChunk(png, "zTXt", text);
  ASSERT_LT(png.size(), 400u << 10);
  IsolatedImport result = ImportInChild(scratch.Write("Splash.png", png));
  ASSERT_TRUE(result.finished) << "the import crashed";
  EXPECT_EQ(result.status, noErr);
  EXPECT_EQ(result.width, 55u);
  EXPECT_EQ(result.height, 23u);
  EXPECT_LT(result.grownKilobytes, 16 << 10);
}

}  // namespace
