// A decompression bomb: a progressive JPEG of under a kilobyte whose frame
// header claims 30000 x 30000 pixels. Decoded, it would take gigabytes for the
// coefficients of every scan and seconds of work; the importer must answer an
// error instead, with no image and without that memory ever being taken.
#include <Carbon/ImageCompression.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "Counters.h"
#include "Faults.h"
#include "Hardening.h"

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace {

// A small picture (soft diagonal bands) in libjpeg's standard progression.
std::string ProgressiveJpeg(int side) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = side;
  cinfo.image_height = side;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 75, TRUE);
  jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::string row(static_cast<size_t>(side) * 3, '\0');
  while (cinfo.next_scanline < cinfo.image_height) {
    for (int x = 0; x < side; ++x) {
      int band = (x + static_cast<int>(cinfo.next_scanline)) * 255 / (2 * side);
      row[x * 3] = static_cast<char>(band);
      row[x * 3 + 1] = static_cast<char>(90);
      row[x * 3 + 2] = static_cast<char>(255 - band);
    }
    JSAMPROW line = reinterpret_cast<JSAMPROW>(row.data());
    jpeg_write_scanlines(&cinfo, &line, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::string bytes(reinterpret_cast<char*>(buffer), size);
  jpeg_destroy_compress(&cinfo);
  free(buffer);
  return bytes;
}

// The offset of the progressive frame header (SOF2), or npos.
size_t ProgressiveFrameHeader(const std::string& jpeg) {
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (static_cast<unsigned char>(jpeg[i]) == 0xFF &&
        static_cast<unsigned char>(jpeg[i + 1]) == 0xC2) {
      return i;
    }
  }
  return std::string::npos;
}

// The same bytes, the frame header claiming width x height.
std::string Claiming(std::string jpeg, unsigned width, unsigned height) {
  size_t header = ProgressiveFrameHeader(jpeg);
  if (header == std::string::npos) return {};
  // Marker (2), length (2), precision (1), then height and width, big-endian.
  jpeg[header + 5] = static_cast<char>(height >> 8);
  jpeg[header + 6] = static_cast<char>(height);
  jpeg[header + 7] = static_cast<char>(width >> 8);
  jpeg[header + 8] = static_cast<char>(width);
  return jpeg;
}

struct Import {
  OSStatus status = noErr;
  size_t width = 0;
  size_t height = 0;
};

// The whole chain the updater runs over its splash picture; releases all.
Import ImportFile(const std::string& path) {
  Import result;
  CFURLRef url = __CFURLCreateWithPOSIXPath(path.c_str(), false);
  Handle dataRef = nullptr;
  OSType dataRefType = 0;
  result.status = QTNewDataReferenceFromCFURL(url, 0, &dataRef, &dataRefType);
  CFRelease(url);
  if (result.status != noErr) return result;
  GraphicsImportComponent importer = nullptr;
  result.status = GetGraphicsImporterForDataRef(dataRef, dataRefType, &importer);
  if (result.status == noErr) {
    CGImageRef image = nullptr;
    result.status = static_cast<OSStatus>(GraphicsImportCreateCGImage(
        importer, &image, kGraphicsImportCreateCGImageUsingCurrentSettings));
    if (image != nullptr) {
      result.width = CGImageGetWidth(image);
      result.height = CGImageGetHeight(image);
      CGImageRelease(image);
    }
    CloseComponent(importer);
  }
  DisposeHandle(dataRef);
  return result;
}

long PeakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

class JpegBombTest : public HardeningTest {
 protected:
  void TearDown() override {
    EXPECT_EQ(CounterGet("handles"), 0);
    EXPECT_EQ(CounterGet("components"), 0);
    HardeningTest::TearDown();
  }

  ScratchFolder scratch;
};

TEST_F(JpegBombTest, TheBombIsSmallAndProgressive) {
  std::string bomb = Claiming(ProgressiveJpeg(40), 30000, 30000);
  ASSERT_NE(ProgressiveFrameHeader(bomb), std::string::npos);
  EXPECT_GT(bomb.size(), 400u);
  EXPECT_LT(bomb.size(), 1500u);
}

TEST_F(JpegBombTest, TheSamePictureAtItsTrueSizeImports) {
  std::string path = scratch.path() + "/true.jpg";
  WriteFile(path, ProgressiveJpeg(40));
  Import result = ImportFile(path);
  EXPECT_EQ(result.status, noErr);
  EXPECT_EQ(result.width, 40u);
  EXPECT_EQ(result.height, 40u);
}

// Run in a child of its own, so that its peak memory is the import's alone.
TEST_F(JpegBombTest, ClaimingThirtyThousandSquareIsRefusedWithoutTheMemory) {
  std::string path = scratch.path() + "/Splash.jpg";
  WriteFile(path, Claiming(ProgressiveJpeg(40), 30000, 30000));
  fflush(nullptr);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    long before = PeakResidentKilobytes();
    Import result = ImportFile(path);
    long grown = PeakResidentKilobytes() - before;
    if (result.status != codecBadDataErr || result.width != 0) _exit(1);
    _exit(grown < (64 << 10) ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the import crashed";
  EXPECT_NE(WEXITSTATUS(status), 1) << "not refused as bad data";
  EXPECT_NE(WEXITSTATUS(status), 2) << "refused only after taking over 64 MB";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
