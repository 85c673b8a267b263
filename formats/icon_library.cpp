/*
 * Splits ICONS.DAT bytes into whole 512-byte records and joins them back, and converts between a
 * record and its 35 x 25 colour indices. The image part is read and built through the pc image
 * record helpers.
 */
#include "formats/icon_library.h"

#include <algorithm>

#include "pc/image_record.h"

namespace formats {

IconLibrary SplitLibrary(std::span<const uint8_t> bytes) {
  IconLibrary library;
  // Integer division drops a trailing partial record: 1030 bytes give 2 records and 6 partial
  // bytes.
  const size_t count = bytes.size() / kRecordBytes;
  library.records.resize(count);
  for (size_t i = 0; i < count; ++i) {
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(i * kRecordBytes), kRecordBytes,
                library.records[i].begin());
  }
  library.partial_bytes = bytes.size() % kRecordBytes;
  return library;
}

std::vector<uint8_t> JoinLibrary(const std::vector<IconRecord>& records) {
  std::vector<uint8_t> out;
  out.reserve(records.size() * kRecordBytes);
  for (const IconRecord& r : records) out.insert(out.end(), r.begin(), r.end());
  return out;
}

IconPixels IconOf(const IconRecord& record) {
  IconPixels pixels{};
  for (int y = 0; y < kIconHeight; ++y) {
    for (int x = 0; x < kIconWidth; ++x) {
      pixels[static_cast<size_t>(y * kIconWidth + x)] = pc::RecordPixel(record, x, y);
    }
  }
  return pixels;
}

bool HasIconSize(const IconRecord& record) {
  return pc::RecordWidth(record) == kIconWidth && pc::RecordHeight(record) == kIconHeight;
}

IconRecord RecordOf(const IconPixels& pixels) {
  const std::vector<uint8_t> image = pc::MakeRecord(kIconWidth, kIconHeight, pixels);
  IconRecord record{};
  // The image bytes fill the front of a zero-initialised record, so the bytes after the image stay
  // 0.
  std::copy(image.begin(), image.end(), record.begin());
  return record;
}

}  // namespace formats
