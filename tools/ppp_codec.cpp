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
#include <memory>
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
// in blocks of 2^16 made as they are needed. The bytes are kept in bands of
// rows, and the bits in blocks, small enough for the allocator to reuse from
// one picture to the next, where one large block would be fresh memory to
// clear each time; a picture with too many colours keeps no bytes at all.
constexpr size_t kBandRows = 35;
constexpr size_t kBandBytes = kBandRows * kWidth;
static_assert(kHeight % kBandRows == 0);

struct RowPass {
  bool indexed = false;
  std::array<std::vector<uint8_t>, kHeight / kBandRows> bands;
  std::array<uint32_t, 256> entry_pixels{};  // indexed: pixels of each entry
  std::vector<uint8_t> entry_order;          // indexed: entries by first appearance
  std::vector<Source> sources;
  std::array<uint32_t, 16> keys{};  // the sources' pixels as PixelKey reads them
  uint32_t last = 0;
  bool too_many = false;
  std::array<std::unique_ptr<uint64_t[]>, 256> seen;  // once too many
  size_t colours = 0;                                 // the bits set in seen
};

// Where row y's bytes go.
uint8_t* PixelPassBytes(RowPass& p, int y) {
  std::vector<uint8_t>& band = p.bands[static_cast<size_t>(y) / kBandRows];
  if (band.empty()) band.resize(kBandBytes);
  return band.data() + static_cast<size_t>(y) % kBandRows * kWidth;
}

// A colour's eight bits of a channel, spread to every third bit.
constexpr uint32_t Spread(uint32_t v) {
  v &= 0xFF;
  v = (v | v << 8) & 0x00F00Fu;
  v = (v | v << 4) & 0x0C30C3u;
  v = (v | v << 2) & 0x249249u;
  return v;
}

// Counts a colour (a key) into `seen`; `colours` is p.colours worked on in a
// local. The bit is found by the channels' bits interleaved, their high bits
// on top, so that like colours (most neighbours in a picture) share a block
// and its cache lines.
[[gnu::always_inline]] inline void PixelPassCount(RowPass& p, uint32_t key, size_t& colours) {
  const uint32_t at = Spread(key) | Spread(key >> 8) << 1 | Spread(key >> 16) << 2;
  std::unique_ptr<uint64_t[]>& block = p.seen[at >> 16];
  if (!block) block = std::make_unique<uint64_t[]>(1024);
  uint64_t& word = block[(at >> 6) & 1023];
  const uint64_t bit = uint64_t{1} << (at & 63);
  colours += (word & bit) == 0;
  word |= bit;
}

// A pixel's colour as one number (alpha is ignored), from its four bytes
// read as one word: the same for the same colour, different for different
// ones.
uint32_t PixelKey(uint32_t rgba) {
  return std::endian::native == std::endian::little ? rgba & 0x00FFFFFFu : rgba >> 8;
}

// Where the i-th of eight bytes read as one word lies in it.
constexpr int ByteShift(size_t i) {
  return static_cast<int>(std::endian::native == std::endian::little ? 8 * i : 56 - 8 * i);
}

// Pixels x and x + 1 of an RGBA row, read as one word (each read is a
// checked access when fuzzing): their keys.
std::array<uint32_t, 2> PixelKeys(const uint8_t* in, size_t x) {
  uint64_t two;
  std::memcpy(&two, in + 4 * x, sizeof two);
  const auto first = static_cast<uint32_t>(two), second = static_cast<uint32_t>(two >> 32);
  if constexpr (std::endian::native == std::endian::little) return {PixelKey(first), PixelKey(second)};
  return {PixelKey(second), PixelKey(first)};
}

// Pixels x and x + 1 of an RGBA row as one word without their alpha: the
// same word for two pixels of the same two colours.
uint64_t PixelPair(const uint8_t* in, size_t x) {
  constexpr uint64_t kColour =
      std::endian::native == std::endian::little ? 0x00FFFFFF00FFFFFFu : 0xFFFFFF00FFFFFF00u;
  uint64_t two;
  std::memcpy(&two, in + 4 * x, sizeof two);
  return two & kColour;
}

// The pair of two pixels of the colour `key` (~0u, no key: a pair no pixels
// make).
uint64_t PairOf(uint32_t key) {
  if (key == ~0u) return ~uint64_t{0};
  const uint64_t one = std::endian::native == std::endian::little ? key : uint64_t{key} << 8;
  return one | one << 32;
}

// Pixels from `from` to the end of an RGBA row, counted (a pixel like the
// one before it is counted already).
void PixelPassCountRest(RowPass& p, const uint8_t* in, size_t from) {
  size_t colours = p.colours;
  uint32_t before = ~0u;  // no key
  for (size_t x = from; x < kWidth; ++x) {
    const uint32_t key = PixelKeys(in, x & ~size_t{1})[x & 1];
    if (key != before) PixelPassCount(p, key, colours);
    before = key;
  }
  p.colours = colours;
}

// One row of an indexed picture: its entries as they are, and the pixels of
// each entry counted a run at a time.
void PixelPassIndexedRow(RowPass& p, int y, std::span<const uint8_t> row) {
  std::copy(row.begin(), row.end(), PixelPassBytes(p, y));
  auto add = [&p](uint8_t entry, uint32_t pixels) {
    if (p.entry_pixels[entry] == 0) p.entry_order.push_back(entry);
    p.entry_pixels[entry] += pixels;
  };
  uint8_t entry = row[0];
  uint32_t run = 0;
  for (size_t x = 0; x < kWidth; x += 8) {
    uint64_t eight;
    std::memcpy(&eight, row.data() + x, sizeof eight);
    for (size_t i = 0; i < 8; ++i) {
      const auto v = static_cast<uint8_t>(eight >> ByteShift(i));
      if (v != entry) {
        add(entry, run);
        entry = v;
        run = 0;
      }
      ++run;
    }
  }
  add(entry, run);
}

// One row of any other picture. Colours are looked up in the short list of
// sources, starting with the one the pixel before had; eight pixels'
// sources are stored at once. The state is worked on in locals: the row's
// bytes could otherwise alias it.
void PixelPassRow(RowPass& p, int y, std::span<const uint8_t> row) {
  if (p.indexed) return PixelPassIndexedRow(p, y, row);
  const uint8_t* in = row.data();
  if (p.too_many) return PixelPassCountRest(p, in, 0);
  uint8_t* out = PixelPassBytes(p, y);
  std::array<uint32_t, 16> keys = p.keys;
  size_t count = p.sources.size();
  size_t last = p.last;
  uint32_t last_key = count == 0 ? ~0u : keys[last];  // ~0u is no key
  uint64_t sources = 0;
  // Gives pixel x its source; false at a seventeenth colour.
  auto place = [&](uint32_t key, size_t x) {
    if (key != last_key) {
      last = 0;
      while (last < count && keys[last] != key) ++last;
      if (last == count) {
        if (count == 16) return false;
        keys[count++] = key;
        const uint8_t* rgb = in + 4 * x;
        p.sources.push_back({{rgb[0], rgb[1], rgb[2]}});
      }
      last_key = key;
    }
    sources |= uint64_t{last} << ByteShift(x % 8);
    return true;
  };
  for (size_t x = 0; x < kWidth; x += 8) {
    // Eight pixels of the colour before: the run goes on.
    const uint64_t run = PairOf(last_key);
    if (((PixelPair(in, x) ^ run) | (PixelPair(in, x + 2) ^ run) | (PixelPair(in, x + 4) ^ run) |
         (PixelPair(in, x + 6) ^ run)) == 0) {
      sources = last * 0x0101010101010101u;
      std::memcpy(out + x, &sources, sizeof sources);
      continue;
    }
    sources = 0;
    for (size_t i = x; i < x + 8; i += 2) {
      const std::array<uint32_t, 2> two = PixelKeys(in, i);
      const size_t at = place(two[0], i) ? (place(two[1], i + 1) ? kWidth : i + 1) : i;
      if (at < kWidth) {
        // A seventeenth colour: from here on the colours are counted.
        p.too_many = true;
        for (const uint32_t k : keys) PixelPassCount(p, k, p.colours);
        return PixelPassCountRest(p, in, at);
      }
    }
    std::memcpy(out + x, &sources, sizeof sources);
  }
  p.keys = keys;
  p.last = static_cast<uint32_t>(last);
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
std::vector<uint8_t> PixelPassIndices(const RowPass& p, const std::array<int, 256>& source_of) {
  std::array<uint8_t, 256> index_of{};
  for (size_t v = 0; v < 256; ++v) {
    if (source_of[v] >= 0) index_of[v] = static_cast<uint8_t>(p.sources[static_cast<size_t>(source_of[v])].index);
  }
  std::vector<uint8_t> indices(kPixels);
  uint8_t* out = indices.data();
  for (const std::vector<uint8_t>& band : p.bands) {
    if (band.size() != kBandBytes) return {};  // a picture read whole has every row
    for (size_t i = 0; i < kBandBytes; i += 8, out += 8) {
      uint64_t eight, mapped = 0;
      std::memcpy(&eight, band.data() + i, sizeof eight);
      for (int k = 0; k < 64; k += 8) mapped |= uint64_t{index_of[(eight >> k) & 0xFF]} << k;
      std::memcpy(out, &mapped, sizeof mapped);
    }
  }
  return indices;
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
  result.image.pixels = PixelPassIndices(pass, source_of);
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
  // Written once into room for the worst case, which libpng's bound makes
  // always enough (asking for the size first would compress twice).
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
  const auto room = std::make_unique_for_overwrite<uint8_t[]>(size);
  if (!png_image_write_to_memory(&png, room.get(), &size, 0, image.pixels.data(), 0, colormap)) return {};
  return std::vector<uint8_t>(room.get(), room.get() + size);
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
