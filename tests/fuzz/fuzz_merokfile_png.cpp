// merokfile's PNG reader and icon sheet reader on any bytes. A decoded
// picture must be whole (a colour for every pixel, an index for every pixel
// of an indexed one); a sheet read from it must give icons of the sixteen
// colours that, laid out as a sheet again and written, read back the same.
#include <algorithm>
#include <string>

#include "merokfile/png_file.h"
#include "merokfile/png_sheet.h"
#include "tests/fuzz/fuzz_testing.h"
#include "tests/fuzz/png_chunks.h"

namespace {

using formats::IconPixels;

// Reads the picture as an icon sheet in the standard EGA screen colours. A refused sheet ends the
// check. An accepted one must have a layout whose cells fill the picture exactly and icons of
// colours below 16 that come back unchanged after being laid out, encoded and decoded again.
void CheckSheet(const merokfile::PngPicture& picture) {
  const auto colours = formats::ScreenColours(formats::StandardEgaPalette());
  const merokfile::SheetRead sheet = merokfile::ReadSheet(picture, colours);
  FUZZ_CHECK(sheet.icons.has_value() == sheet.error.empty(), "a sheet comes with icons or with an error");
  if (!sheet.icons) return;
  FUZZ_CHECK(sheet.layout.has_value(), "icons without a layout");
  const merokfile::SheetLayout layout = *sheet.layout;
  FUZZ_CHECK(layout.scale >= 1 && layout.columns >= 1 && layout.columns <= merokfile::kSheetColumns &&
                 layout.rows >= 1,
             "a layout outside the sheet rules");
  // Cells are laid side by side with the gap after the last column and row left off, then scaled;
  // for 2 columns at scale 3 the width must be (2 * kCellWidth - 1) * 3.
  FUZZ_CHECK((layout.columns * merokfile::kCellWidth - 1) * layout.scale == picture.width &&
                 (layout.rows * merokfile::kCellHeight - 1) * layout.scale == picture.height,
             "the layout does not fit the picture's size");
  const std::vector<IconPixels>& icons = *sheet.icons;
  FUZZ_CHECK(icons.size() <= static_cast<size_t>(layout.columns) * static_cast<size_t>(layout.rows),
             "more icons than cells");
  for (const IconPixels& icon : icons) {
    FUZZ_CHECK(std::all_of(icon.begin(), icon.end(), [](uint8_t v) { return v < 16; }), "an icon colour of 16 or more");
  }

  // The scale is capped at 2 for the rewrite. ReadSheet takes only the picture and colours, so it
  // must find the smaller layout on its own and still give the same icons.
  const int scale = std::min(layout.scale, 2);
  const std::vector<uint8_t> png = merokfile::EncodeSheet(merokfile::LayOutSheet(icons, scale), colours);
  FUZZ_CHECK(!png.empty(), "the icons cannot be written as a sheet");
  const merokfile::PngRead again = merokfile::DecodePng(png);
  FUZZ_CHECK(again.picture.has_value(), "the written sheet is no PNG: " + again.error);
  const merokfile::SheetRead back = merokfile::ReadSheet(*again.picture, colours);
  FUZZ_CHECK(back.icons.has_value(), "the written sheet is refused: " + back.error);
  FUZZ_CHECK(*back.icons == icons, "the written sheet reads back to other icons");
}

// The decoder must answer with exactly one of a picture or an error; only then are pixel counts
// and the sheet checked.
void Check(std::span<const uint8_t> bytes) {
  const merokfile::PngRead read = merokfile::DecodePng(bytes);
  FUZZ_CHECK(read.picture.has_value() == read.error.empty(), "a picture or an error, never both or neither");
  if (!read.picture) return;
  const merokfile::PngPicture& p = *read.picture;
  FUZZ_CHECK(p.width >= 1 && p.height >= 1, "a picture without pixels");
  // Multiplied in size_t so that two large int sides cannot overflow before the limit check.
  const size_t count = static_cast<size_t>(p.width) * static_cast<size_t>(p.height);
  FUZZ_CHECK(count <= merokfile::kMaxPicturePixels, "a picture past the size limit");
  FUZZ_CHECK(p.pixels.size() == count, "not a colour for every pixel");
  FUZZ_CHECK(p.index.size() == (p.indexed ? count : 0), "not an index for every pixel of an indexed picture");
  CheckSheet(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const std::vector<uint8_t> fixed = fuzz::WithChunkCrcsFixed(bytes);
  // The raw bytes are checked when no CRC-fixed copy can be made, or when their wrong CRC stops
  // the reader before the image. The fixed copy, when there is one, is always checked, so inputs
  // get past CRC checks to the decoding.
  if (fixed.empty() || fuzz::WrongCrcStopsBeforeTheImage(bytes)) Check(bytes);
  if (!fixed.empty()) Check(fixed);
  return 0;
}
