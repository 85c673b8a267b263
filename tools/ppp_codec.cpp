#include "tools/ppp_codec.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "pc/ega_colours.h"
#include "pc/png_decode.h"

namespace ppp {

namespace {

Palette MakeStandardPalette() {
  Palette p{};
  for (size_t i = 0; i < p.size(); ++i) {
    const pc::Rgb6 c = pc::StandardColours()[i];
    p[i] = {pc::Widen6(c[0]), pc::Widen6(c[1]), pc::Widen6(c[2])};
  }
  return p;
}

}  // namespace

const Palette& StandardPalette() {
  static const Palette palette = MakeStandardPalette();
  return palette;
}

// ---- Run-length code ----

void EncodeRow(std::span<const uint8_t> row, std::vector<uint8_t>& out) {
  size_t i = 0;
  while (i < row.size()) {
    const uint8_t v = row[i];
    size_t run = 1;
    while (i + run < row.size() && row[i + run] == v && run < static_cast<size_t>(kMaxRun)) ++run;
    if (run == 1 && v < 0xC0) {
      out.push_back(v);
    } else {
      out.push_back(static_cast<uint8_t>(0xC0 | run));
      out.push_back(v);
    }
    i += run;
  }
}

std::vector<uint8_t> EncodeRows(std::span<const uint8_t> pixels, int width) {
  std::vector<uint8_t> out;
  if (width <= 0) return out;
  const auto w = static_cast<size_t>(width);
  out.reserve(pixels.size() / 8);
  for (size_t start = 0; start < pixels.size(); start += w) {
    EncodeRow(pixels.subspan(start, std::min(w, pixels.size() - start)), out);
  }
  return out;
}

std::vector<uint8_t> EncodeTrailer(const Palette& palette) {
  std::vector<uint8_t> out(kTrailerBytes, 0);
  out[0] = kPaletteMarker;
  for (size_t i = 0; i < palette.size(); ++i) {
    out[1 + 3 * i] = pc::Widen6(palette[i].r >> 2);
    out[2 + 3 * i] = pc::Widen6(palette[i].g >> 2);
    out[3 + 3 * i] = pc::Widen6(palette[i].b >> 2);
  }
  return out;
}

std::vector<uint8_t> EncodePicture(std::span<const uint8_t> pixels, const Palette& palette) {
  std::vector<uint8_t> out = EncodeRows(pixels, kWidth);
  const std::vector<uint8_t> trailer = EncodeTrailer(palette);
  out.insert(out.end(), trailer.begin(), trailer.end());
  return out;
}

int RowsBeforeTrailer(std::span<const uint8_t> file) {
  if (file.size() < kTrailerBytes) return 0;
  const auto code = file.first(file.size() - kTrailerBytes);
  int x = 0, y = 0, pending = 0;
  for (const uint8_t b : code) {
    if (pending != 0) {
      x += pending;
      pending = 0;
    } else if (b >= 0xC0) {
      pending = b & 0x3F;
    } else {
      ++x;
    }
    if (x == kWidth) {
      x = 0;
      if (++y == kHeight) break;
    }
  }
  return y;
}

// ---- PNG reading ----

namespace {

uint32_t Key(const Rgb& c) { return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b; }

// A colour of the picture that needs an index: a palette entry of an indexed
// PNG (which prefers its own index) or a colour of any other PNG.
struct Source {
  Rgb colour;
  int preferred = -1;  // the entry's own index, below 16
  int index = -1;      // the index it gets
};

// Gives every source an index so that the programs' colour numbers keep
// their meaning whatever order a paint program put the palette in:
// 1. an entry whose colour is the standard colour of its own index keeps it;
// 2. any standard colour takes its own index;
// 3. an entry of another colour keeps its index while that is free;
// 4. the rest take the free indices in order (one index per colour).
// False when more than sixteen indices would be needed.
bool AssignIndices(std::vector<Source>& sources, bool taken[16]) {
  const Palette& standard = StandardPalette();
  for (Source& src : sources) {
    if (src.preferred >= 0 && standard[static_cast<size_t>(src.preferred)] == src.colour) {
      src.index = src.preferred;
      taken[src.index] = true;
    }
  }
  for (Source& src : sources) {
    for (int i = 0; i < 16 && src.index < 0; ++i) {
      if (standard[static_cast<size_t>(i)] == src.colour) {
        src.index = i;
        taken[i] = true;
      }
    }
  }
  for (Source& src : sources) {
    if (src.index < 0 && src.preferred >= 0 && !taken[src.preferred]) {
      src.index = src.preferred;
      taken[src.index] = true;
    }
  }
  std::unordered_map<uint32_t, int> by_colour;
  for (const Source& src : sources) {
    if (src.index >= 0) by_colour.emplace(Key(src.colour), src.index);
  }
  int next_free = 0;
  for (Source& src : sources) {
    if (src.index >= 0) continue;
    if (const auto it = by_colour.find(Key(src.colour)); it != by_colour.end()) {
      src.index = it->second;
      continue;
    }
    while (next_free < 16 && taken[next_free]) ++next_free;
    if (next_free == 16) return false;
    src.index = next_free;
    taken[next_free] = true;
    by_colour.emplace(Key(src.colour), next_free);
  }
  return true;
}

// The passes over all of a picture's pixels, the same for every picture
// (named alike: fuzzing takes no coverage from their compares).

// What is kept of a picture as its rows are read: a byte a pixel (its
// palette entry, or for any other PNG its source) and, once a seventeenth
// colour turned up, only the number of colours: a bit for each of the 2^24,
// in blocks of 2^16 made as they are needed (small blocks are also reused
// from one picture to the next by the allocator, where one 2 MB block would
// be fresh memory each time).
struct RowPass {
  bool indexed = false;
  std::vector<uint8_t> per_pixel;
  std::array<uint32_t, 256> entry_pixels{};  // indexed: pixels of each entry
  std::vector<uint8_t> entry_order;          // indexed: entries by first appearance
  std::vector<Source> sources;
  std::array<uint32_t, 16> keys{};  // the sources' pixels as PixelKey reads them
  uint32_t last = 0;
  bool too_many = false;
  std::array<std::vector<uint64_t>, 256> seen;  // once too many
  size_t colours = 0;                           // the bits set in seen
};

void PixelPassCount(RowPass& p, uint32_t key) {
  std::vector<uint64_t>& block = p.seen[(key >> 16) & 0xFF];
  if (block.empty()) block.resize(1024);
  uint64_t& word = block[(key >> 6) & 1023];
  const uint64_t bit = uint64_t{1} << (key & 63);
  if ((word & bit) == 0) ++p.colours;
  word |= bit;
}

// An RGBA pixel's colour as one number (alpha is ignored), from the pixel's
// four bytes read as one word: the same for the same colour, different for
// different ones.
uint32_t PixelKey(uint32_t rgba) {
  return std::endian::native == std::endian::little ? rgba & 0x00FFFFFFu : rgba >> 8;
}

// Eight pixels of a row are read at once (each read is a checked access
// when fuzzing).
constexpr size_t kBlock = 8;
static_assert(kWidth % kBlock == 0);
using Block = std::array<uint32_t, kBlock>;

// One row. Colours are looked up in the short list of sources, starting
// with the one the pixel before had. The state is worked on in locals: the
// row's bytes could otherwise alias it.
void PixelPassRow(RowPass& p, int y, std::span<const uint8_t> row) {
  if (p.per_pixel.empty()) p.per_pixel.resize(kPixels);
  uint8_t* out = p.per_pixel.data() + static_cast<size_t>(y) * kWidth;
  const uint8_t* in = row.data();
  if (p.indexed) {
    std::copy(row.begin(), row.end(), out);
    std::array<uint8_t, kBlock> entries;
    for (size_t x = 0; x < kWidth; x += kBlock) {
      std::memcpy(entries.data(), in + x, kBlock);
      for (const uint8_t v : entries) {
        if (p.entry_pixels[v]++ == 0) p.entry_order.push_back(v);
      }
    }
    return;
  }
  Block pixels;
  size_t x = 0;
  if (!p.too_many) {
    std::array<uint32_t, 16> keys = p.keys;
    size_t count = p.sources.size();
    size_t last = p.last;
    std::array<uint8_t, kBlock> sources;
    for (; x < kWidth; x += kBlock) {
      std::memcpy(pixels.data(), in + 4 * x, sizeof pixels);
      for (size_t i = 0; i < kBlock; ++i) {
        const uint32_t key = PixelKey(pixels[i]);
        if (count == 0 || key != keys[last]) {
          last = 0;
          while (last < count && keys[last] != key) ++last;
          if (last == count) {
            if (count == 16) {
              // A seventeenth colour: from here on the colours are counted.
              p.too_many = true;
              for (const uint32_t k : keys) PixelPassCount(p, k);
              for (; i < kBlock; ++i) PixelPassCount(p, PixelKey(pixels[i]));
              break;
            }
            keys[count++] = key;
            p.sources.push_back({{in[4 * (x + i)], in[4 * (x + i) + 1], in[4 * (x + i) + 2]}});
          }
        }
        sources[i] = static_cast<uint8_t>(last);
      }
      if (p.too_many) {
        x += kBlock;
        break;
      }
      std::memcpy(out + x, sources.data(), kBlock);
    }
    p.keys = keys;
    p.last = static_cast<uint32_t>(last);
  }
  for (; x < kWidth; x += kBlock) {
    std::memcpy(pixels.data(), in + 4 * x, sizeof pixels);
    for (const uint32_t rgba : pixels) PixelPassCount(p, PixelKey(rgba));
  }
}

// Sources of an indexed picture: one per palette entry used, in the order
// of first appearance. Gives each entry's source (-1: not used).
std::array<int, 256> SourcesOfEntries(RowPass& p, const std::vector<Rgb>& plte) {
  std::array<int, 256> entry_source;
  entry_source.fill(-1);
  for (const uint8_t v : p.entry_order) {
    entry_source[v] = static_cast<int>(p.sources.size());
    p.sources.push_back({v < plte.size() ? plte[v] : Rgb{}, v < 16 ? v : -1});
  }
  return entry_source;
}

// Each pixel's byte (its source, or its entry: `source_of`) becomes its index.
void PixelPassIndices(RowPass& p, const std::array<int, 256>& source_of) {
  std::array<uint8_t, 256> index_of{};
  for (size_t v = 0; v < 256; ++v) {
    if (source_of[v] >= 0) index_of[v] = static_cast<uint8_t>(p.sources[static_cast<size_t>(source_of[v])].index);
  }
  std::array<uint8_t, 8> eight;
  for (size_t i = 0; i < kPixels; i += eight.size()) {
    std::memcpy(eight.data(), p.per_pixel.data() + i, eight.size());
    for (uint8_t& v : eight) v = index_of[v];
    std::memcpy(p.per_pixel.data() + i, eight.data(), eight.size());
  }
}

}  // namespace

PngResult ReadPngIndices(std::span<const uint8_t> bytes) {
  PngResult result;
  pc::PngReadRules rules;
  rules.accept_size = [](int w, int h) { return w == kWidth && h == kHeight; };
  rules.sixteen_bit_high_byte = true;
  // The rows are taken in as they are read: a whole RGBA picture is never held.
  RowPass pass;
  const pc::PngDecode read = pc::DecodePngRows(bytes, rules, [&pass](int y, std::span<const uint8_t> row) {
    pass.indexed = row.size() == kWidth;
    PixelPassRow(pass, y, row);
  });
  result.width = read.image.width;
  result.height = read.image.height;
  auto refused = [&result](PngStatus status, std::string message) {
    result.status = status;
    result.message = std::move(message);
    return result;
  };
  switch (read.status) {
    case pc::PngReadStatus::kNotPng: return refused(PngStatus::kNotPng, "is not a PNG file");
    case pc::PngReadStatus::kBroken: return refused(PngStatus::kCorrupt, "is a damaged PNG file (" + read.error + ")");
    case pc::PngReadStatus::kNoMemory: return refused(PngStatus::kCorrupt, "cannot be read: out of memory");
    case pc::PngReadStatus::kRefusedSize:
      return refused(PngStatus::kWrongSize, "is " + std::to_string(read.image.width) + "x" +
                                                std::to_string(read.image.height) + " pixels; a picture must be " +
                                                std::to_string(kWidth) + "x" + std::to_string(kHeight));
    case pc::PngReadStatus::kRead: break;
  }
  const pc::PngImage& s = read.image;
  std::vector<Rgb> plte;
  for (const pc::PngRgba& e : s.palette) plte.push_back({e.r, e.g, e.b});
  result.image.width = kWidth;
  result.image.height = kHeight;

  if (pass.too_many) {
    result.colours = pass.colours;
    return refused(PngStatus::kTooManyColours, "has " + std::to_string(pass.colours) + " colours; at most 16 fit");
  }
  std::array<int, 256> source_of;  // of a pixel's byte
  if (s.indexed) {
    source_of = SourcesOfEntries(pass, plte);
  } else {
    for (size_t v = 0; v < 256; ++v) source_of[v] = v < pass.sources.size() ? static_cast<int>(v) : -1;
  }
  std::vector<Source>& sources = pass.sources;
  std::unordered_map<uint32_t, int> distinct;
  for (const Source& src : sources) distinct.emplace(Key(src.colour), 0);
  bool taken[16] = {};
  if (distinct.size() > 16 || !AssignIndices(sources, taken)) {
    result.colours = distinct.size();
    return refused(PngStatus::kTooManyColours, "has " + std::to_string(distinct.size()) + " colours; at most 16 fit");
  }
  Palette palette = StandardPalette();
  for (const Source& src : sources) palette[static_cast<size_t>(src.index)] = src.colour;
  if (s.indexed) {
    // An entry no pixel uses still gives the programs' own drawing its colour
    // (a message box's colour 15), unless it is a standard colour of another
    // index or a colour that went elsewhere: then the palette was re-sorted.
    const Palette& standard = StandardPalette();
    for (size_t i = 0; i < std::min<size_t>(plte.size(), 16); ++i) {
      if (taken[i]) continue;
      const Rgb c = plte[i];
      const bool moved = std::any_of(standard.begin(), standard.end(), [&](const Rgb& e) { return e == c; }) ||
                         distinct.count(Key(c)) > 0;
      if (!moved) palette[i] = c;
    }
  }
  result.image.palette = palette;
  // Every source stands for some pixels; an entry below 16 whose pixels got
  // another index counts them.
  bool used[16] = {};
  for (const Source& src : sources) used[src.index] = true;
  for (const uint8_t v : pass.entry_order) {
    const Source& src = sources[static_cast<size_t>(source_of[v])];
    if (src.preferred >= 0 && src.preferred != src.index) result.recoloured += pass.entry_pixels[v];
  }
  PixelPassIndices(pass, source_of);
  result.image.pixels = std::move(pass.per_pixel);
  result.colours = static_cast<size_t>(std::count(std::begin(used), std::end(used), true));
  return result;
}

PngResult ReadPngIndicesFromFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  // A 640 x 350 PNG is far smaller than this even uncompressed with 16-bit
  // samples; anything larger is not one.
  constexpr size_t kMaxPngBytes = 64u << 20;
  if (!ReadWholeFile(path, bytes, kMaxPngBytes)) {
    PngResult result;
    result.status = PngStatus::kUnreadable;
    result.message = std::string("cannot be read (") + (errno == EFBIG ? "too large" : std::strerror(errno)) + ")";
    return result;
  }
  return ReadPngIndices(bytes);
}

// ---- PNG writing ----

std::vector<uint8_t> EncodeIndexedPng(const IndexedImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB_COLORMAP;
  png.colormap_entries = 16;
  uint8_t colormap[48];
  for (size_t i = 0; i < 16; ++i) {
    colormap[3 * i] = image.palette[i].r;
    colormap[3 * i + 1] = image.palette[i].g;
    colormap[3 * i + 2] = image.palette[i].b;
  }
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
    return {};
  }
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, colormap)) return {};
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels.data(), 0, colormap)) return {};
  out.resize(size);
  return out;
}

// ---- Files ----

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, size_t max_bytes) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int e = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    errno = e;
    return false;
  }
  uint8_t chunk[65536];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int e = errno;
      ::close(fd);
      errno = e;
      return false;
    }
    if (got == 0) break;
    if (bytes.size() + static_cast<size_t>(got) > max_bytes) {
      ::close(fd);
      errno = EFBIG;
      return false;
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  ::close(fd);
  return true;
}

}  // namespace ppp
