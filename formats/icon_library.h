// ICONS.DAT: a headerless row of 512-byte records, one icon each; a trailing
// partial record is no icon. A record starts with the image record of a
// 35 x 25 icon (506 bytes); its last six bytes are not part of the image.
// The icon editor holds at most 99 icons. ICON.TMP, the editor's clipboard,
// is one such record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace formats {

constexpr const char* kIconLibraryName = "ICONS.DAT";
constexpr const char* kClipboardName = "ICON.TMP";


constexpr int kIconWidth = 35;
constexpr int kIconHeight = 25;
constexpr size_t kIconPixels = static_cast<size_t>(kIconWidth) * kIconHeight;
constexpr size_t kRecordBytes = 512;
constexpr size_t kImageBytes = 506;  // pc::ImageRecordSize(35, 25)
constexpr size_t kMaxIcons = 99;

// Colour indices 0..15, row by row.
using IconPixels = std::array<uint8_t, kIconPixels>;
using IconRecord = std::array<uint8_t, kRecordBytes>;

struct IconLibrary {
  std::vector<IconRecord> records;
  size_t partial_bytes = 0;  // of a trailing partial record, ignored
};

IconLibrary SplitLibrary(std::span<const uint8_t> bytes);
std::vector<uint8_t> JoinLibrary(const std::vector<IconRecord>& records);

// The icon as the shell draws it: the record's own image, cut to 35 x 25.
IconPixels IconOf(const IconRecord& record);
// Whether the record's header gives the 35 x 25 of an icon.
bool HasIconSize(const IconRecord& record);
// A record of the pixels; the bytes after the image are 0.
IconRecord RecordOf(const IconPixels& pixels);

}  // namespace formats
