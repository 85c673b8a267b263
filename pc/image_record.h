// Image records as the graphics kernel's GetImage and PutImage keep them:
// width - 1 and height - 1 as little-endian words, then per pixel row the
// planes 3, 2, 1, 0 of ceil(w / 8) bytes each (leftmost pixel in the top bit
// of a byte), then two spare bytes. A pixel's colour index has bit p in plane p.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pc {

// Bytes of a record of w x h pixels: 6 + h * 4 * ceil(w / 8).
size_t ImageRecordSize(int w, int h);

// The size the record's header gives; 0 x 0 when the header is cut off.
int RecordWidth(std::span<const uint8_t> record);
int RecordHeight(std::span<const uint8_t> record);

// The colour index (0..15) of pixel (x, y); 0 outside the image and for
// pixels whose bytes lie past the end of the record.
uint8_t RecordPixel(std::span<const uint8_t> record, int x, int y);

// The rows, from the top, whose plane bytes all lie within the record.
int RecordWholeRows(std::span<const uint8_t> record);

// For the graphics kernel, which moves a byte's eight pixels at a time: the
// bytes of one plane's part of a row, and where plane p of row y starts in a
// record w pixels wide.
size_t RecordRowBytes(int w);
size_t RecordPlaneOffset(int w, int y, int p);
// Writes the header of a w x h record.
void SetRecordSize(std::span<uint8_t> record, int w, int h);

// A record of w x h pixels (1..65536 each) from colour indices row by row
// (the low four bits of each count; missing pixels are 0); spare bytes are 0.
// Empty for a size outside that range.
std::vector<uint8_t> MakeRecord(int w, int h, std::span<const uint8_t> pixels);

}  // namespace pc
