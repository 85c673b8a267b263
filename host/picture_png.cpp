// Pictures as PNG files, through the one PNG module.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "host/picture.h"
#include "png/png_read.h"
#include "png/png_write.h"

namespace pc {

bool WritePng(const std::string& path, const Picture& picture) {
  // The encoder takes three bytes per pixel in red, green, blue order, unpacked from each 0xRRGGBB
  // value.
  std::vector<uint8_t> rgb;
  rgb.reserve(picture.rgb.size() * 3);
  for (uint32_t c : picture.rgb) {
    rgb.push_back(static_cast<uint8_t>(c >> 16));
    rgb.push_back(static_cast<uint8_t>(c >> 8));
    rgb.push_back(static_cast<uint8_t>(c));
  }
  const std::vector<uint8_t> png = png_io::EncodeRgbPng(picture.width, picture.height, rgb);
  // An empty result means the encoder failed, and then nothing is written.
  if (png.empty()) return false;
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), out) == png.size();
  // Both the write and the close must succeed; otherwise the partial file is removed.
  if (std::fclose(out) == 0 && written) return true;
  // A picture cut short is no picture.
  std::remove(path.c_str());
  return false;
}

std::optional<Picture> ReadPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // The whole file is read into memory before decoding.
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  png_io::PngReadRules rules;
  // Any width and height are accepted.
  rules.accept_size = [](int, int) { return true; };
  const png_io::PngDecode read = png_io::DecodePng(bytes, rules);
  if (read.status != png_io::PngReadStatus::kRead) return std::nullopt;
  const png_io::PngImage& image = read.image;
  Picture p;
  p.width = image.width;
  p.height = image.height;
  p.rgb.resize(static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
  for (size_t i = 0; i < p.rgb.size(); ++i) {
    png_io::PngRgba c;
    // Indexed images store one palette index per pixel. Others store four bytes per pixel, red,
    // green, blue and alpha, and the alpha is ignored.
    if (image.indexed) {
      const uint8_t index = image.pixels[i];
      if (index < image.palette.size()) c = image.palette[index];
    } else {
      c = {image.pixels[4 * i], image.pixels[4 * i + 1], image.pixels[4 * i + 2], image.pixels[4 * i + 3]};
    }
    p.rgb[i] = (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
  }
  return p;
}

}  // namespace pc
