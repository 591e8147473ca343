// Files that are not pictures, broken pictures and pictures too large to
// hold answer an error status, and nothing is left open.
#include <png.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include "ImagingTest.h"
#include "imaging/ImageLimits.h"

namespace {

const TwoTone kPicture{64, 48, {200, 40, 30, 255}, {20, 90, 220, 255}};

Bytes Jpeg() {
  return EncodeJpeg(kPicture, JpegKind::Baseline);
}
Bytes Png() {
  return EncodePng(kPicture, {PNG_COLOR_TYPE_RGB, 8});
}

Bytes FirstPart(Bytes bytes, size_t keep) {
  bytes.resize(keep);
  return bytes;
}

// Cut halfway through the compressed pixels, after all the headers.
Bytes TruncatedJpeg() {
  Bytes jpeg = Jpeg();
  for (size_t i = 2; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) return FirstPart(jpeg, (i + jpeg.size()) / 2);
  return {};
}

// A byte in the middle of the compressed pixels changes, so the IDAT
// chunk's CRC no longer matches.
Bytes CorruptPng() {
  Bytes png = Png();
  for (size_t i = 8; i + 8 < png.size(); ++i) {
    if (std::memcmp(&png[i], "IDAT", 4) == 0) {
      png[i + 4 + 10] ^= 0x5A;
      return png;
    }
  }
  return {};
}

// 185 bytes of arithmetic-coded progressive JPEG that claim 16129 x 1794
// pixels: its decoder supplies zeros where the one scan's 8 bytes end, so it
// would decode without a warning.
Bytes ArithmeticJpegOf185Bytes() {
  return FuzzSeed("graphics_import", "arithmetic-claiming-29m-pixels.jpg");
}

// Pictures that every rule but the cap on all pixels lets through: their
// sides are within the limit and their files have bytes enough for their
// pixels, but they have more pixels in all than the cap.
constexpr uint16_t kOverCapWidth = 16000, kOverCapHeight = 2600;
static_assert(kOverCapWidth <= kMaxImageSide && kOverCapHeight <= kMaxImageSide);
constexpr size_t kOverCapPixels = size_t{kOverCapWidth} * kOverCapHeight;
static_assert(kOverCapPixels > kMaxImagePixels);
constexpr size_t kOverCapFileBytes = kOverCapPixels / kMaxPixelsPerFileByte + 1;

Bytes JpegOverThePixelCapAlone() {
  return WithJpegComment(WithJpegSize(Jpeg(), kOverCapWidth, kOverCapHeight), kOverCapFileBytes);
}
Bytes PngOverThePixelCapAlone() {
  return WithPngChunk(WithPngSize(Png(), kOverCapWidth, kOverCapHeight), "tEXt",
                      Bytes(kOverCapFileBytes, 'x'));
}

struct RefusalCase {
  const char* name;
  std::function<Bytes()> bytes;
  OSStatus status;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class RefusalTest : public ImagingTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, AnswersAnErrorAndKeepsNothing) {
  const RefusalCase& c = GetParam();
  ImportResult result = ImportFile(scratch.Write("picture.jpg", c.bytes()));
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.image, nullptr);
  CGImageRelease(result.image);
}

Bytes Text() {
  const char text[] = "Velmara 1.0.6 release notes\n";
  return Bytes(text, text + sizeof text - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusalTest,
    ::testing::Values(
        RefusalCase{"TextFile", Text, noCodecErr},
        RefusalCase{"EmptyFile", [] { return Bytes{}; }, noCodecErr},
        RefusalCase{"JpegSignatureOnly",
                    [] {
                      return Bytes{0xFF, 0xD8, 0xFF};
                    },
                    codecBadDataErr},
        RefusalCase{"PngSignatureOnly", [] { return FirstPart(Png(), 8); }, codecBadDataErr},
        RefusalCase{"TruncatedJpegHeaders", [] { return FirstPart(Jpeg(), 200); }, codecBadDataErr},
        RefusalCase{"TruncatedJpegPixels", TruncatedJpeg, codecBadDataErr},
        RefusalCase{"TruncatedPng", [] { return FirstPart(Png(), Png().size() - 20); },
                    codecBadDataErr},
        RefusalCase{"CorruptPng", CorruptPng, codecBadDataErr},
        RefusalCase{"JpegClaiming30000Square", [] { return WithJpegSize(Jpeg(), 30000, 30000); },
                    codecBadDataErr},
        RefusalCase{"JpegOverThePixelCap", [] { return WithJpegSize(Jpeg(), 16000, 3000); },
                    codecBadDataErr},
        RefusalCase{"JpegOverThePixelCapAlone", JpegOverThePixelCapAlone, codecBadDataErr},
        RefusalCase{"PngOverThePixelCapAlone", PngOverThePixelCapAlone, codecBadDataErr},
        RefusalCase{"PngClaiming30000Square", [] { return WithPngSize(Png(), 30000, 30000); },
                    codecBadDataErr},
        RefusalCase{"PngClaimingZeroWidth", [] { return WithPngSize(Png(), 0, 48); },
                    codecBadDataErr},
        RefusalCase{"ArithmeticJpegClaimingMorePixelsThanItsBytes", ArithmeticJpegOf185Bytes,
                    codecBadDataErr},
        RefusalCase{"JpegWithTooManyScans",
                    [] { return EncodeJpeg(kPicture, JpegKind::OneScanPerCoefficient); },
                    codecBadDataErr}),
    [](const auto& info) { return std::string(info.param.name); });

// In a child whose address space has room for the test but not for
// 30000 x 30000 x 4 bytes: exits 0 when both huge headers are still refused
// as bad data rather than by a failed allocation.
[[noreturn, maybe_unused]] void ImportUnderAddressLimit(const std::string& jpeg,
                                                        const std::string& png) {
  long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  rlim_t room = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (512u << 20);
  rlimit limit{room, room};
  if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
  bool refused =
      ImportFile(jpeg).status == codecBadDataErr && ImportFile(png).status == codecBadDataErr;
  _exit(refused ? 0 : 1);
}

// A header that claims a huge picture is refused before its pixels are allocated.
TEST_F(ImagingTest, HugeHeaderIsRefusedBeforeAllocatingPixels) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address space limit does not mix with the sanitizer's shadow memory";
#else
  std::string jpeg = scratch.Write("huge.jpg", WithJpegSize(Jpeg(), 30000, 30000));
  std::string png = scratch.Write("huge.png", WithPngSize(Png(), 30000, 30000));
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ImportUnderAddressLimit(jpeg, png), ::testing::ExitedWithCode(0), "");
#endif
}

TEST_F(ImagingTest, MissingFileIsNotFound) {
  EXPECT_EQ(ImportFile(scratch.path() + "/absent.jpg").status, fnfErr);
  EXPECT_EQ(ImportFile(scratch.path() + "/absent/inside.jpg").status, fnfErr);
}

TEST_F(ImagingTest, FolderIsNoPicture) {
  EXPECT_EQ(ImportFile(scratch.path()).status, invalidDataRef);
}

TEST_F(ImagingTest, FileOverTheSizeCapIsNotRead) {
  // A valid JPEG start, then zeros to one byte past the cap (sparse on disk).
  std::string path = scratch.Write("large.jpg", Jpeg());
  std::filesystem::resize_file(path, kMaxImageFileBytes + 1);
  EXPECT_EQ(ImportFile(path).status, memFullErr);
}

}  // namespace
