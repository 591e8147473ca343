// Encoding test pictures and running the import chain over them.
#include "support/ImageFiles.h"

#include <png.h>
#include <stdlib.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "CFURLInternal.h"
#include "imaging/CGImageObject.h"

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace images {

namespace {

// The row must hold exactly width * input_components bytes as EncodeJpeg declares them for the
// same kind, because libjpeg gets a bare pointer without a length. Alpha is dropped in every kind.
std::vector<uint8_t> JpegRow(const TwoTone& picture, int y, JpegKind kind) {
  std::vector<uint8_t> row;
  for (int x = 0; x < picture.width; ++x) {
    Rgba p = picture.At(x, y);
    switch (kind) {
      // Red alone serves as the grey level; green and blue are ignored.
      case JpegKind::Grayscale:
        row.push_back(p.r);
        break;
      // With K at 255 the formula gives back C itself, 200 * 255 / 255 = 200, so the tones go in
      // unconverted.
      case JpegKind::AdobeCmyk:
        // Adobe's inverted inks: white paper is all 255, and R = C * K / 255.
        row.insert(row.end(), {p.r, p.g, p.b, 255});
        break;
      default:
        row.insert(row.end(), {p.r, p.g, p.b});
    }
  }
  return row;
}

}  // namespace

Bytes EncodeJpeg(const TwoTone& picture, JpegKind kind) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  // Has to be set before jpeg_create_compress, which may already report through it. The standard
  // handler ends the process on a fatal error, so no call below returns a failure.
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Starting from a null buffer, libjpeg allocates and grows the memory itself; the caller has to
  // free it.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = picture.width;
  cinfo.image_height = picture.height;
  cinfo.input_components = kind == JpegKind::Grayscale ? 1 : kind == JpegKind::AdobeCmyk ? 4 : 3;
  cinfo.in_color_space = kind == JpegKind::Grayscale   ? JCS_GRAYSCALE
                         : kind == JpegKind::AdobeCmyk ? JCS_CMYK
                                                       : JCS_RGB;
  // The defaults follow from in_color_space, so that is set first. Quality, progression and coding
  // come after, or this call would reset them.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 95, TRUE);
  if (kind == JpegKind::Progressive || kind == JpegKind::ArithmeticProgressive)
    jpeg_simple_progression(&cinfo);
  if (kind == JpegKind::ArithmeticProgressive) cinfo.arith_code = TRUE;
  // Declared outside the block because cinfo keeps a bare pointer to the scans until compression
  // ends.
  std::vector<jpeg_scan_info> scans;
  if (kind == JpegKind::OneScanPerCoefficient) {
    // The DC of all components, then every AC coefficient of every component
    // in a scan of its own: 1 + 3 * 63 scans, all valid.
    scans.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 0});
    // First and last coefficient are both k, so a scan carries a single one. Progressive AC scans
    // may hold only one component, hence the outer loop; the total is 190 scans.
    for (int c = 0; c < 3; ++c)
      for (int k = 1; k < 64; ++k) scans.push_back({1, {c, 0, 0, 0}, k, k, 0, 0});
    // Taken only after the last push_back, since growing the vector moves its elements.
    cinfo.scan_info = scans.data();
    cinfo.num_scans = static_cast<int>(scans.size());
  }
  jpeg_start_compress(&cinfo, TRUE);
  for (int y = 0; y < picture.height; ++y) {
    std::vector<uint8_t> row = JpegRow(picture, y, kind);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  // The buffer and size are final only after this call, so the copy below waits for it. Destroying
  // cinfo does not free the buffer.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes bytes(buffer, buffer + size);
  free(buffer);
  return bytes;
}

namespace {

void AppendPngBytes(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// The samples of one pixel, scaled to the depth, in the form's layout.
std::vector<int> Samples(const TwoTone& picture, int x, int y, const PngForm& form) {
  Rgba p = picture.At(x, y);
  // Full scale at this depth: 15 for 4 bits, 65535 for 16. Scaling maps 0 to 0 and 255 to exactly
  // max, rounding down between: 128 at 4 bits is 128 * 15 / 255 = 7.
  int max = (1 << form.bitDepth) - 1;
  auto scale = [&](uint8_t v) { return v * max / 255; };
  switch (form.colorType) {
    // An index, not a colour: 0 and 1 match the palette order in EncodePng, and the split is that
    // of TwoTone::At.
    case PNG_COLOR_TYPE_PALETTE:
      return {x < picture.width / 2 ? 0 : 1};
    case PNG_COLOR_TYPE_GRAY:
      return {scale(p.r)};
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return {scale(p.r), scale(p.a)};
    case PNG_COLOR_TYPE_RGB:
      return {scale(p.r), scale(p.g), scale(p.b)};
    default:
      return {scale(p.r), scale(p.g), scale(p.b), scale(p.a)};
  }
}

// Packs samples most significant bit first, 16-bit samples big-endian.
Bytes PngRow(const TwoTone& picture, int y, const PngForm& form) {
  Bytes row;
  // Bits written so far in this row. It starts at 0 for each row, so rows begin on a byte boundary
  // and unused bits at the end stay zero.
  int bits = 0;
  for (int x = 0; x < picture.width; ++x) {
    for (int sample : Samples(picture, x, y, form)) {
      if (form.bitDepth == 16) {
        row.push_back(static_cast<uint8_t>(sample >> 8));
        row.push_back(static_cast<uint8_t>(sample));
        continue;
      }
      if (bits % 8 == 0) row.push_back(0);
      // At 4 bits, samples 7 and 15 shift by 4 and then 0, giving 0x70 and then 0x7F in one byte.
      row.back() |= static_cast<uint8_t>(sample << (8 - form.bitDepth - bits % 8));
      bits += form.bitDepth;
    }
  }
  return row;
}

}  // namespace

Bytes EncodePng(const TwoTone& picture, const PngForm& form) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendPngBytes, nullptr);
  png_set_IHDR(png, info, picture.width, picture.height, form.bitDepth, form.colorType,
               form.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (form.colorType == PNG_COLOR_TYPE_PALETTE) {
    png_color palette[2] = {{picture.left.r, picture.left.g, picture.left.b},
                            {picture.right.r, picture.right.g, picture.right.b}};
    png_byte alpha[2] = {picture.left.a, picture.right.a};
    png_set_PLTE(png, info, palette, 2);
    png_set_tRNS(png, info, alpha, 2, nullptr);
  }
  // The value is compared with stored samples, so it is given at the image's own depth: 15, not
  // 255, for white at 4 bits.
  if (form.grayTransparent >= 0) {
    png_color_16 transparent{};
    transparent.gray = static_cast<png_uint_16>(form.grayTransparent);
    png_set_tRNS(png, info, nullptr, 0, &transparent);
  }
  // libpng keeps only the row pointers, so the rows must live until png_write_png returns.
  std::vector<Bytes> rows;
  std::vector<png_bytep> rowPointers;
  rows.reserve(static_cast<size_t>(picture.height));
  rowPointers.reserve(static_cast<size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) rows.push_back(PngRow(picture, y, form));
  for (Bytes& row : rows) rowPointers.push_back(row.data());
  png_set_rows(png, info, rowPointers.data());
  // No transform is asked for, as PngRow already packs the samples as the file stores them. For
  // interlaced forms libpng picks the Adam7 passes out of these full rows.
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

Bytes WithJpegSize(Bytes jpeg, uint16_t width, uint16_t height) {
  // Starts after the two-byte start marker; the bound keeps the write at i + 8 inside the data.
  // Only the first match is patched, and the compressed data stays as it was.
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    // SOF0 (baseline) or SOF2 (progressive): length, precision, height, width.
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<uint8_t>(height);
      jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<uint8_t>(width);
      return jpeg;
    }
  }
  throw std::runtime_error("no frame header");
}

Bytes WithPngSize(Bytes png, uint32_t width, uint32_t height) {
  // Signature (8), IHDR length (4) and type (4), then width and height; the
  // chunk's CRC covers type and data and follows its 13 data bytes.
  auto put32 = [&](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
  };
  put32(16, width);
  put32(20, height);
  // Computed last, over the new dimensions, so that a decoder meets the false size instead of a
  // checksum error. The input must hold at least the 33 bytes up to the end of IHDR.
  put32(29, static_cast<uint32_t>(crc32(0, png.data() + 12, 17)));
  return png;
}

Bytes WithPngChunk(Bytes png, const char* type, const Bytes& data) {
  Bytes chunk;
  auto put32 = [&](uint32_t value) {
    for (int i = 0; i < 4; ++i) chunk.push_back(static_cast<uint8_t>(value >> (24 - 8 * i)));
  };
  // The length counts the data alone, while the CRC below skips these four bytes and covers type
  // and data.
  put32(static_cast<uint32_t>(data.size()));
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  put32(static_cast<uint32_t>(crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4))));
  // After the signature (8) and IHDR (length, type, 13 bytes of data, CRC).
  png.insert(png.begin() + 33, chunk.begin(), chunk.end());
  return png;
}

Bytes WithJpegComment(Bytes jpeg, size_t bytes) {
  if (bytes > 65533) throw std::runtime_error("a comment holds at most 65533 bytes");
  // The 16-bit length field counts its own two bytes, hence the limit: 65533 + 2 = 65535. A
  // 300-byte comment stores 302, as 0x01 0x2E.
  size_t length = bytes + 2;
  Bytes segment{0xFF, 0xFE, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
  segment.resize(segment.size() + bytes, 'x');
  jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
  return jpeg;
}

Bytes FuzzSeed(const std::string& target, const std::string& name) {
  std::ifstream file(std::string(UPDATE_SOURCE_DIR) + "/fuzz/corpus/" + target + "/" + name,
                     std::ios::binary);
  // A stream that failed to open yields no characters, which gives the empty result.
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "imaging-XXXXXX").string();
  // mkdtemp overwrites the six X characters in place, so pattern holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  mPath = pattern;
}

ScratchFolder::~ScratchFolder() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(mPath, ignored);
}

std::string ScratchFolder::Write(const std::string& name, const Bytes& bytes) const {
  std::string path = mPath + "/" + name;
  // The temporary stream closes at the end of this statement, so the bytes are written out before
  // the path is returned.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path;
}

ImportResult ImportFile(const std::string& path) {
  ImportResult result;
  CFURLRef url = host::URLCreateWithPOSIXPath(path.c_str(), false);
  Handle dataRef = nullptr;
  OSType dataRefType = 0;
  GraphicsImportComponent importer = nullptr;
  // Each later step runs only while status is noErr, so the first failure is kept and control
  // still reaches the releases at the end.
  if (url == nullptr) result.status = paramErr;
  if (result.status == noErr)
    result.status = QTNewDataReferenceFromCFURL(url, 0, &dataRef, &dataRefType);
  if (result.status == noErr)
    result.status = GetGraphicsImporterForDataRef(dataRef, dataRefType, &importer);
  if (result.status == noErr)
    result.status = GraphicsImportCreateCGImage(importer, &result.image,
                                                kGraphicsImportCreateCGImageUsingCurrentSettings);
  if (importer != nullptr) CloseComponent(importer);
  DisposeHandle(dataRef);
  // CFRelease must not be given null, which url is when its creation failed.
  if (url != nullptr) CFRelease(url);
  return result;
}

Rgba PixelAt(CGImageRef image, size_t x, size_t y) {
  // Four bytes a pixel with no padding between rows: in an image 10 wide, (2, 1) starts at byte
  // (10 + 2) * 4 = 48. Nothing checks the range, so x and y must lie inside the image.
  const UInt8* p = imaging::ImageRGBA(image) + (y * CGImageGetWidth(image) + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

}  // namespace images
