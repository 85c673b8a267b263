/*
 * Packs and reads 16-colour images in a planar layout: a four-byte size header, then for each
 * pixel row four bit planes in the order 3, 2, 1, 0, each RecordRowBytes wide. RecordPlaneOffset
 * is the one mapping from (row, plane) to a byte offset, and RecordPixel, SetRowPixel and so
 * MakeRecord all reach pixel bytes through it. MakeRecord zero-fills a buffer, writes the header,
 * then ORs in each pixel's set bits.
 */
#include "pc/image_record.h"

#include <algorithm>

namespace pc {

namespace {

constexpr size_t kHeaderBytes = 4;
constexpr int kMaxSide = 65536;

}  // namespace

// Rounds up to whole bytes: w = 10 gives 2.
size_t RecordRowBytes(int w) { return static_cast<size_t>((w + 7) / 8); }

// Plane 3 comes first in each row.
size_t RecordPlaneOffset(int w, int y, int p) {
  // Four planes per row, so w = 10, y = 1, p = 0 gives 4 + (4 + 3) * 2 = 18.
  return kHeaderBytes + (static_cast<size_t>(y) * 4 + static_cast<size_t>(3 - p)) * RecordRowBytes(w);
}

size_t ImageRecordSize(int w, int h) { return 6 + static_cast<size_t>(h) * 4 * RecordRowBytes(w); }

int RecordWidth(std::span<const uint8_t> record) {
  return record.size() < kHeaderBytes ? 0 : (record[0] | (record[1] << 8)) + 1;
}

int RecordHeight(std::span<const uint8_t> record) {
  return record.size() < kHeaderBytes ? 0 : (record[2] | (record[3] << 8)) + 1;
}

int RecordWholeRows(std::span<const uint8_t> record) {
  const size_t row = 4 * RecordRowBytes(RecordWidth(record));
  if (row == 0) return 0;
  return static_cast<int>(std::min<size_t>(static_cast<size_t>(RecordHeight(record)), (record.size() - kHeaderBytes) / row));
}

void SetRecordSize(std::span<uint8_t> record, int w, int h) {
  record[0] = static_cast<uint8_t>((w - 1) & 0xFF);
  record[1] = static_cast<uint8_t>((w - 1) >> 8);
  record[2] = static_cast<uint8_t>((h - 1) & 0xFF);
  record[3] = static_cast<uint8_t>((h - 1) >> 8);
}

uint8_t RecordPixel(std::span<const uint8_t> record, int x, int y) {
  const int w = RecordWidth(record), h = RecordHeight(record);
  if (x < 0 || y < 0 || x >= w || y >= h) return 0;
  // Pixel x = 10 is bit 0x20 of byte 1 of each plane.
  const auto bit = static_cast<uint8_t>(0x80 >> (x % 8));
  uint8_t v = 0;
  for (int p = 0; p < 4; ++p) {
    const size_t at = RecordPlaneOffset(w, y, p) + static_cast<size_t>(x / 8);
    if (at < record.size() && (record[at] & bit)) v |= static_cast<uint8_t>(1 << p);
  }
  return v;
}

namespace {

// Sets pixel (x, y) whose bits are still clear.
void SetRowPixel(std::span<uint8_t> record, int w, int x, int y, uint8_t v) {
  const auto bit = static_cast<uint8_t>(0x80 >> (x % 8));
  for (int p = 0; p < 4; ++p) {
    // Only sets bits and never clears them, so MakeRecord must start from a zeroed buffer.
    if ((v >> p) & 1) record[RecordPlaneOffset(w, y, p) + static_cast<size_t>(x / 8)] |= bit;
  }
}

}  // namespace

std::vector<uint8_t> MakeRecord(int w, int h, std::span<const uint8_t> pixels) {
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return {};
  std::vector<uint8_t> record(ImageRecordSize(w, h), 0);
  SetRecordSize(record, w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
      SetRowPixel(record, w, x, y, i < pixels.size() ? pixels[i] & 15 : 0);
    }
  }
  return record;
}

}  // namespace pc
