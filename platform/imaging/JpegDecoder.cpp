// JPEG through libjpeg. libjpeg reports a fatal error by calling error_exit,
// which must not return: ours longjmps back into DecodeJpegFrame, the one
// function that calls setjmp. That frame and every frame the jump crosses
// (libjpeg's own and the callbacks below) hold nothing with a destructor.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "ImageDecoders.h"
#include "ImageLimits.h"

namespace {

struct JpegJob {
  jpeg_error_mgr errors;  // first: libjpeg hands callbacks a jpeg_error_mgr*
  jmp_buf jump;
  OSStatus status;
  jpeg_progress_mgr progress;
  jpeg_decompress_struct cinfo;
  const UInt8* data;
  size_t size;
  unsigned scale;
  DecodedPixels* out;
};

JpegJob* JobOf(j_common_ptr cinfo) {
  return reinterpret_cast<JpegJob*>(cinfo->err);
}

[[noreturn]] void Fail(j_common_ptr cinfo, OSStatus status) {
  JpegJob* job = JobOf(cinfo);
  job->status = status;
  longjmp(job->jump, 1);
}

[[noreturn]] void OnJpegError(j_common_ptr cinfo) {
  OSStatus status = codecBadDataErr;
  if (cinfo->err->msg_code == JERR_OUT_OF_MEMORY) status = memFullErr;
  Fail(cinfo, status);
}

// A warning means libjpeg patched over bad or missing data (a truncated file
// reads as grey to its end): such a picture is refused, not shown.
void OnJpegMessage(j_common_ptr cinfo, int level) {
  if (level < 0) Fail(cinfo, codecBadDataErr);
}

// Each scan of a progressive file is another pass over the whole image, and
// nothing in the format bounds their number.
void OnJpegProgress(j_common_ptr cinfo) {
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxJpegScans)
    Fail(cinfo, codecBadDataErr);
}

// Adobe's CMYK files store inverted ink values; others store them plain.
void CmykRowToRgba(UInt8* row, size_t width, bool inverted) {
  for (size_t x = 0; x < width; ++x, row += 4) {
    unsigned c = inverted ? row[0] : 255 - row[0];
    unsigned m = inverted ? row[1] : 255 - row[1];
    unsigned y = inverted ? row[2] : 255 - row[2];
    unsigned k = inverted ? row[3] : 255 - row[3];
    row[0] = static_cast<UInt8>((c * k + 127) / 255);
    row[1] = static_cast<UInt8>((m * k + 127) / 255);
    row[2] = static_cast<UInt8>((y * k + 127) / 255);
    row[3] = 255;
  }
}

OSStatus DecodeJpegFrame(JpegJob* job) {
  j_decompress_ptr cinfo = &job->cinfo;
  std::memset(cinfo, 0, sizeof *cinfo);
  cinfo->err = jpeg_std_error(&job->errors);
  job->errors.error_exit = OnJpegError;
  job->errors.emit_message = OnJpegMessage;
  job->status = codecBadDataErr;
  if (setjmp(job->jump)) {
    jpeg_destroy_decompress(cinfo);
    std::free(job->out->rgba);
    job->out->rgba = nullptr;
    return job->status;
  }
  jpeg_create_decompress(cinfo);
  cinfo->mem->max_memory_to_use = kMaxJpegWorkingBytes;
  job->progress.progress_monitor = OnJpegProgress;
  cinfo->progress = &job->progress;
  jpeg_mem_src(cinfo, job->data, job->size);
  jpeg_read_header(cinfo, TRUE);
  if (!ImageSizeAllowed(cinfo->image_width, cinfo->image_height, job->size))
    Fail(reinterpret_cast<j_common_ptr>(cinfo), codecBadDataErr);

  bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  cinfo->scale_num = 1;
  cinfo->scale_denom = job->scale;
  jpeg_start_decompress(cinfo);
  if (cinfo->output_components != 4) Fail(reinterpret_cast<j_common_ptr>(cinfo), codecBadDataErr);
  size_t rowBytes = size_t{cinfo->output_width} * 4;
  job->out->rgba = static_cast<UInt8*>(std::malloc(rowBytes * cinfo->output_height));
  if (job->out->rgba == nullptr) Fail(reinterpret_cast<j_common_ptr>(cinfo), memFullErr);
  while (cinfo->output_scanline < cinfo->output_height) {
    UInt8* row = job->out->rgba + cinfo->output_scanline * rowBytes;
    if (jpeg_read_scanlines(cinfo, &row, 1) != 1)
      Fail(reinterpret_cast<j_common_ptr>(cinfo), codecBadDataErr);
    if (cmyk) CmykRowToRgba(row, cinfo->output_width, cinfo->saw_Adobe_marker);
  }
  jpeg_finish_decompress(cinfo);
  job->out->width = cinfo->output_width;
  job->out->height = cinfo->output_height;
  jpeg_destroy_decompress(cinfo);
  return noErr;
}

}  // namespace

bool LooksLikeJpeg(const UInt8* data, size_t size) {
  return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

OSStatus DecodeJpeg(const UInt8* data, size_t size, DecodedPixels* out, unsigned scale) {
  *out = DecodedPixels{};
  // libjpeg keeps the size in an unsigned long; the file cap keeps it far below.
  if (size == 0 || size > kMaxImageFileBytes) return codecBadDataErr;
  if (scale != 1 && scale != 2 && scale != 4 && scale != 8) return paramErr;
  JpegJob job{};
  job.data = data;
  job.size = size;
  job.scale = scale;
  job.out = out;
  return DecodeJpegFrame(&job);
}
