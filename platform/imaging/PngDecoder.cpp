// PNG through libpng. libpng reports a fatal error by longjmp to the buffer
// set in DecodePngFrame, the one function that calls setjmp. That frame and
// every frame the jump crosses (libpng's own and the callbacks below) hold
// nothing with a destructor.
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "ImageDecoders.h"
#include "ImageLimits.h"

namespace {

struct PngJob {
  png_structp png;
  png_infop info;
  const UInt8* data;
  size_t size;
  size_t offset;
  png_bytep* rows;
  DecodedPixels* out;
};

// libpng would print errors and warnings to standard error; a picture that
// does not decode is reported by status alone.
[[noreturn]] void OnPngError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {}

void ReadPngBytes(png_structp png, png_bytep dest, size_t length) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  if (length > job->size - job->offset) png_error(png, "truncated");
  std::memcpy(dest, job->data + job->offset, length);
  job->offset += length;
}

void FreePixels(PngJob* job) {
  std::free(job->rows);
  job->rows = nullptr;
  std::free(job->out->rgba);
  job->out->rgba = nullptr;
}

OSStatus DecodePngFrame(PngJob* job) {
  job->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job, OnPngError, OnPngWarning);
  if (job->png == nullptr) return memFullErr;
  job->info = png_create_info_struct(job->png);
  if (job->info == nullptr) {
    png_destroy_read_struct(&job->png, nullptr, nullptr);
    return memFullErr;
  }
  if (setjmp(png_jmpbuf(job->png))) {
    png_destroy_read_struct(&job->png, &job->info, nullptr);
    FreePixels(job);
    return codecBadDataErr;
  }
  png_structp png = job->png;
  png_infop info = job->info;
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
  // Only the pixels and their transparency are shown, so every other
  // ancillary chunk (texts, profiles, suggested palettes, unknown ones) is
  // skipped unread. Read, a text chunk costs a zeroed buffer of its declared
  // length before the file is found to be shorter: the chunk size limit above
  // only warns about that, and inflated chunks are each kept as large as it.
  // A skipped chunk costs its bytes in the file and nothing more.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_read_fn(png, job, ReadPngBytes);
  png_read_info(png, info);
  size_t width = png_get_image_width(png, info);
  size_t height = png_get_image_height(png, info);
  if (!ImageSizeAllowed(width, height, job->size)) png_error(png, "image too large");

  // Every colour type and depth becomes 8-bit RGBA: palettes and small grey
  // depths expand, transparency becomes alpha, 16 bits scale down, grey
  // spreads to RGB, and an opaque alpha is added where there was none.
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != width * 4) png_error(png, "unexpected row layout");

  job->out->rgba = static_cast<UInt8*>(std::malloc(width * height * 4));
  job->rows = static_cast<png_bytep*>(std::malloc(height * sizeof(png_bytep)));
  if (job->out->rgba == nullptr || job->rows == nullptr) {
    png_destroy_read_struct(&job->png, &job->info, nullptr);
    FreePixels(job);
    return memFullErr;
  }
  for (size_t y = 0; y < height; ++y) job->rows[y] = job->out->rgba + y * width * 4;
  png_read_image(png, job->rows);
  // Reads up to IEND, so a file cut short after its pixels is refused too.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&job->png, &job->info, nullptr);
  std::free(job->rows);
  job->rows = nullptr;
  job->out->width = width;
  job->out->height = height;
  return noErr;
}

}  // namespace

bool LooksLikePng(const UInt8* data, size_t size) {
  static const UInt8 kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

OSStatus DecodePng(const UInt8* data, size_t size, DecodedPixels* out) {
  *out = DecodedPixels{};
  PngJob job{};
  job.data = data;
  job.size = size;
  job.out = out;
  return DecodePngFrame(&job);
}
