// ScaleIcon SOURCE.png SIZE OUT.png: the square icon scaled down to SIZE
// pixels, each pixel the average of the source area it covers, taken in
// linear light with premultiplied alpha (as libpng's linear format gives
// it), so that edges neither darken nor fringe. Used by the build to make
// the desktop's icon sizes from a bundle's own picture.
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The share of source column (or row) `from` that destination pixel `to`
// covers, when `source` pixels map onto `size`.
double Cover(int to, int from, int source, int size) {
  double scale = static_cast<double>(source) / size;
  double start = to * scale, end = start + scale;
  double left = from > start ? from : start, right = from + 1 < end ? from + 1 : end;
  return right > left ? (right - left) / scale : 0.0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: ScaleIcon SOURCE.png SIZE OUT.png\n");
    return 2;
  }
  int size = std::atoi(argv[2]);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, argv[1])) {
    std::fprintf(stderr, "ScaleIcon: %s: %s\n", argv[1], image.message);
    return 1;
  }
  image.format = PNG_FORMAT_LINEAR_RGB_ALPHA;
  int source = static_cast<int>(image.width);
  if (image.height != image.width || size <= 0 || size > source) {
    std::fprintf(stderr, "ScaleIcon: %s is not a square of at least %d pixels\n", argv[1], size);
    png_image_free(&image);
    return 1;
  }
  std::vector<png_uint_16> in(PNG_IMAGE_SIZE(image) / sizeof(png_uint_16));
  if (!png_image_finish_read(&image, nullptr, in.data(), 0, nullptr)) {
    std::fprintf(stderr, "ScaleIcon: %s: %s\n", argv[1], image.message);
    return 1;
  }
  std::vector<png_uint_16> out(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double sum[4] = {0, 0, 0, 0};
      for (int sy = y * source / size; sy < source && sy <= (y + 1) * source / size; ++sy) {
        double wy = Cover(y, sy, source, size);
        for (int sx = x * source / size; sx < source && sx <= (x + 1) * source / size; ++sx) {
          double w = wy * Cover(x, sx, source, size);
          const png_uint_16* pixel = &in[(static_cast<size_t>(sy) * source + sx) * 4];
          for (int c = 0; c < 4; ++c) sum[c] += w * pixel[c];
        }
      }
      for (int c = 0; c < 4; ++c)
        out[(static_cast<size_t>(y) * size + x) * 4 + c] =
            static_cast<png_uint_16>(std::lround(sum[c]));
    }
  }
  png_image scaled{};
  scaled.version = PNG_IMAGE_VERSION;
  scaled.width = scaled.height = static_cast<png_uint_32>(size);
  scaled.format = PNG_FORMAT_LINEAR_RGB_ALPHA;
  // Written as 8-bit sRGB, alpha no longer premultiplied.
  if (!png_image_write_to_file(&scaled, argv[3], 1, out.data(), 0, nullptr)) {
    std::fprintf(stderr, "ScaleIcon: %s: %s\n", argv[3], scaled.message);
    return 1;
  }
  return 0;
}
