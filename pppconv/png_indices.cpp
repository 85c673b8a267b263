#include "pppconv/png_indices.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <unordered_map>

#include "pc/screen.h"
#include "png/png_read.h"
#include "png/png_write.h"
#include "pppconv/colour_numbers.h"

namespace ppp {

namespace {

using formats::backdrop::kHeight;
using formats::backdrop::kPixels;
using formats::backdrop::kWidth;

// The passes over all of a picture's pixels, the same for every picture
// (named alike: fuzzing takes no coverage from their compares).

// Colours beyond sixteen are only counted, for the refusal's message: a bit
// for each of the 2^24 colours, in one table kept from picture to picture
// (clearing fresh memory for every picture would cost more than the count)
// and cleared again through the colours it took.
class PixelPassColours {
 public:
  PixelPassColours() = default;
  PixelPassColours(const PixelPassColours&) = delete;
  PixelPassColours& operator=(const PixelPassColours&) = delete;
  ~PixelPassColours() {
    for (const uint32_t key : keys_) table_[key >> 6] = 0;
  }

  void Add(uint32_t key) {
    uint64_t& word = table_[key >> 6];
    const uint64_t bit = uint64_t{1} << (key & 63);
    if ((word & bit) == 0) keys_.push_back(key);
    word |= bit;
  }
  size_t count() const { return keys_.size(); }

 private:
  static uint64_t* Table() {
    thread_local std::vector<uint64_t> table(size_t{1} << 18);
    return table.data();
  }

  uint64_t* table_ = Table();
  std::vector<uint32_t> keys_;
};

// What is kept of a picture as its rows are read: a byte a pixel (its
// palette entry, or for any other PNG its source) until a seventeenth colour
// turns up, and then only the count of colours. The bytes are kept in bands
// of rows, small enough for the allocator to reuse from one picture to the
// next, where one large block would be fresh memory to clear each time.
constexpr size_t kBandRows = 35;
constexpr size_t kBandBytes = kBandRows * kWidth;
static_assert(kHeight % kBandRows == 0);

struct RowPass {
  bool indexed = false;
  // A picture as decode --aspect writes it: each screen row spread over
  // 480/350 rows. The first row of each spread is the screen row; the rows
  // that repeat it are compared with it.
  bool stretched = false;
  std::vector<uint8_t> spread_row;  // the first row of the current spread
  size_t differing_rows = 0;
  std::array<std::vector<uint8_t>, kHeight / kBandRows> bands;
  std::array<uint32_t, 256> entry_pixels{};  // indexed: pixels of each entry
  std::vector<uint8_t> entry_order;          // indexed: entries by first appearance
  std::vector<Source> sources;
  std::array<uint32_t, 16> keys{};  // the sources' pixels as PixelKey reads them
  uint32_t last = 0;
  bool too_many = false;
  PixelPassColours colours;  // once too many
};

// Where row y's bytes go.
uint8_t* PixelPassBytes(RowPass& p, int y) {
  std::vector<uint8_t>& band = p.bands[static_cast<size_t>(y) / kBandRows];
  if (band.empty()) band.resize(kBandBytes);
  return band.data() + static_cast<size_t>(y) % kBandRows * kWidth;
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
  uint32_t before = ~0u;  // no key
  for (size_t x = from; x < kWidth; ++x) {
    const uint32_t key = PixelKeys(in, x & ~size_t{1})[x & 1];
    if (key != before) p.colours.Add(key);
    before = key;
  }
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
        for (const uint32_t k : keys) p.colours.Add(k);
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

int FirstRowOfSpread(int screen_row) {
  return (screen_row * pc::kAspectHeight + kHeight - 1) / kHeight;
}

PngResult ReadPngIndices(std::span<const uint8_t> bytes) {
  PngResult result;
  png_io::PngReadRules rules;
  // The rows are taken in as they are read: a whole RGBA picture is never held.
  RowPass pass;
  rules.accept_size = [&pass](int w, int h) {
    pass.stretched = h == pc::kAspectHeight;
    return w == kWidth && (h == kHeight || h == pc::kAspectHeight);
  };
  rules.sixteen_bit_high_byte = true;
  const png_io::PngDecode read = png_io::DecodePngRows(bytes, rules, [&pass](int y, std::span<const uint8_t> row) {
    pass.indexed = row.size() == kWidth;
    if (pass.stretched) {
      // Row y shows screen row y * 350 / 480, which comes first at row
      // ceil(screen_row * 480 / 350).
      const int screen_row = y * kHeight / pc::kAspectHeight;
      if (y != FirstRowOfSpread(screen_row)) {
        if (!std::equal(row.begin(), row.end(), pass.spread_row.begin(), pass.spread_row.end())) ++pass.differing_rows;
        return;
      }
      pass.spread_row.assign(row.begin(), row.end());
      y = screen_row;
    }
    PixelPassRow(pass, y, row);
  });
  result.stretched = pass.stretched;
  result.differing_rows = pass.differing_rows;
  result.width = read.image.width;
  result.height = read.image.height;
  auto refused = [&result](PngStatus status, std::string message) {
    result.status = status;
    result.message = std::move(message);
    return result;
  };
  switch (read.status) {
    case png_io::PngReadStatus::kNotPng: return refused(PngStatus::kNotPng, "is not a PNG file");
    case png_io::PngReadStatus::kBroken: return refused(PngStatus::kCorrupt, "is a damaged PNG file (" + read.error + ")");
    case png_io::PngReadStatus::kNoMemory: return refused(PngStatus::kCorrupt, "cannot be read: out of memory");
    case png_io::PngReadStatus::kRefusedSize:
      return refused(PngStatus::kWrongSize, "is " + std::to_string(read.image.width) + "x" +
                                                std::to_string(read.image.height) + " pixels; a picture must be " +
                                                std::to_string(kWidth) + "x" + std::to_string(kHeight) + " (or " +
                                                std::to_string(kWidth) + "x" + std::to_string(pc::kAspectHeight) +
                                                " as decode --aspect writes it)");
    case png_io::PngReadStatus::kRead: break;
  }
  const png_io::PngImage& s = read.image;
  std::vector<Rgb> plte;
  for (const png_io::PngRgba& e : s.palette) plte.push_back({e.r, e.g, e.b});
  result.image.width = kWidth;
  result.image.height = kHeight;

  if (pass.too_many) {
    result.colours = pass.colours.count();
    return refused(PngStatus::kTooManyColours, "has " + std::to_string(result.colours) + " colours; at most 16 fit");
  }
  std::array<int, 256> source_of;  // of a pixel's byte
  if (s.indexed) {
    source_of = SourcesOfEntries(pass, plte);
  } else {
    for (size_t v = 0; v < 256; ++v) source_of[v] = v < pass.sources.size() ? static_cast<int>(v) : -1;
  }
  std::vector<Source>& sources = pass.sources;
  std::unordered_map<uint32_t, int> distinct;
  for (const Source& src : sources) distinct.emplace(ColourKey(src.colour), 0);
  bool taken[16] = {};
  if (distinct.size() > 16 || !AssignIndices(sources, taken)) {
    result.colours = distinct.size();
    return refused(PngStatus::kTooManyColours, "has " + std::to_string(distinct.size()) + " colours; at most 16 fit");
  }
  Palette palette = formats::StandardScreenColours();
  for (const Source& src : sources) palette[static_cast<size_t>(src.index)] = src.colour;
  if (s.indexed) {
    // An entry no pixel uses still gives the programs' own drawing its colour
    // (a message box's colour 15), unless it is a standard colour of another
    // index or a colour that went elsewhere: then the palette was re-sorted.
    const Palette& standard = formats::StandardScreenColours();
    for (size_t i = 0; i < std::min<size_t>(plte.size(), 16); ++i) {
      if (taken[i]) continue;
      const Rgb c = plte[i];
      const bool moved = std::any_of(standard.begin(), standard.end(), [&](const Rgb& e) { return e == c; }) ||
                         distinct.count(ColourKey(c)) > 0;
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

std::vector<uint8_t> EncodeIndexedPng(const IndexedImage& image) {
  std::array<png_io::PngRgba, 16> palette;
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = {image.palette[i].r, image.palette[i].g, image.palette[i].b, 255};
  if (image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) return {};
  return png_io::EncodeIndexedPng(image.width, image.height, image.pixels, palette, png_io::Srgb::kMarked);
}

}  // namespace ppp
