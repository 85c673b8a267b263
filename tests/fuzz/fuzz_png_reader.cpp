// The picture tool's PNG reader (pppconv encode) on any bytes. Whatever it
// answers must agree with itself: a picture it accepts is 640 x 350 (or
// 640 x 480, taken back to 640 x 350) of indices below 16 with at most
// sixteen colours, and written back as an indexed PNG it reads again to the
// very same indices and colours.
#include <algorithm>
#include <string>

#include "pc/screen.h"
#include "pppconv/png_indices.h"
#include "tests/fuzz/fuzz_testing.h"
#include "tests/fuzz/png_chunks.h"

namespace {

void Check(std::span<const uint8_t> bytes) {
  const ppp::PngResult r = ppp::ReadPngIndices(bytes);
  FUZZ_CHECK(r.message.empty() == (r.status == ppp::PngStatus::kOk), "a message goes with every refusal, and only then");
  switch (r.status) {
    case ppp::PngStatus::kWrongSize:
      FUZZ_CHECK(r.width != formats::backdrop::kWidth ||
                     (r.height != formats::backdrop::kHeight && r.height != pc::kAspectHeight),
                 "refused as the wrong size: 640 x 350 or 640 x 480");
      return;
    case ppp::PngStatus::kTooManyColours:
      FUZZ_CHECK(r.colours > 16, "refused for " + std::to_string(r.colours) + " colours");
      return;
    case ppp::PngStatus::kOk:
      break;
    default:
      return;
  }
  const ppp::IndexedImage& image = r.image;
  FUZZ_CHECK(r.width == formats::backdrop::kWidth && r.height == (r.stretched ? pc::kAspectHeight : formats::backdrop::kHeight),
             "an accepted picture of another size");
  FUZZ_CHECK(r.stretched || r.differing_rows == 0, "rows differing in a picture that is not stretched");
  FUZZ_CHECK(image.width == formats::backdrop::kWidth && image.height == formats::backdrop::kHeight && image.pixels.size() == formats::backdrop::kPixels,
             "the indices are no 640 x 350 picture");
  FUZZ_CHECK(std::all_of(image.pixels.begin(), image.pixels.end(), [](uint8_t v) { return v < 16; }),
             "an index of 16 or more");
  FUZZ_CHECK(r.colours >= 1 && r.colours <= 16, std::to_string(r.colours) + " colours in an accepted picture");

  const std::vector<uint8_t> again = ppp::EncodeIndexedPng(image);
  FUZZ_CHECK(!again.empty(), "the indices cannot be written as a PNG");
  const ppp::PngResult back = ppp::ReadPngIndices(again);
  FUZZ_CHECK(back.status == ppp::PngStatus::kOk, "the written PNG is refused: " + back.message);
  FUZZ_CHECK(!back.stretched, "a 640 x 350 picture taken for a stretched one");
  FUZZ_CHECK(back.image.pixels == image.pixels, "the written PNG reads back to other indices");
  FUZZ_CHECK(back.image.palette == image.palette, "the written PNG reads back to other colours");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const std::vector<uint8_t> fixed = fuzz::WithChunkCrcsFixed(bytes);
  if (fixed.empty() || fuzz::WrongCrcStopsBeforeTheImage(bytes)) Check(bytes);
  if (!fixed.empty()) Check(fixed);
  return 0;
}
