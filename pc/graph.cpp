#include "pc/graph.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "pc/driver_file.h"
#include "pc/image_record.h"
#include "pc/machine.h"

namespace pc {

void Graph::ResetState() {
  colour_ = 15;
  fill_pattern_ = kSolidFill;
  fill_colour_ = 15;
  write_mode_ = kCopyPut;
  text_font_ = 0;
  text_direction_ = 0;
  text_size_ = 1;
}

void Graph::InitGraph(int16_t& driver, int16_t& mode, std::string_view /*path*/) {
  // The driver file is the first of ours where the program's data files are
  // found (the current directory, then the host's data folders): a file of
  // the same name that is not ours (another kernel's driver) is passed over.
  // A path argument is not used by our programs.
  std::optional<DriverData> data;
  DosFile file = m_.files.OpenData(kDriverFileName, kAccessRead, [&data](DosFile& f) {
    const uint64_t size = f.Size();
    std::vector<uint8_t> bytes(size <= 65536 ? size : 0);
    const bool read_all = !bytes.empty() && f.Read(bytes.data(), bytes.size()) == bytes.size();
    data = read_all ? DecodeDriver(bytes) : std::nullopt;
    return data.has_value();
  });
  if (!file.ok()) {
    result_ = kGrFileNotFound;
    driver = kGrFileNotFound;
    return;
  }
  file.Close();
  if (!data) {
    result_ = kGrInvalidDriver;
    driver = kGrInvalidDriver;
    return;
  }
  if (!m_.backend().OpenDisplay(m_)) {
    result_ = kGrNotDetected;
    driver = kGrNotDetected;
    return;
  }
  font_ = data->font;
  m_.SetVideoMode(0x10);
  for (int i = 0; i < 16; ++i) m_.adapter.SetAttribute(i, data->attributes[i]);
  for (int i = 0; i < 64; ++i) {
    m_.adapter.SetDac(i, data->dac[3 * i], data->dac[3 * i + 1], data->dac[3 * i + 2]);
  }
  ResetState();
  driver = kDriverVga;
  mode = kModeVgaMed;
  active_ = true;
  result_ = kGrOk;
}

int16_t Graph::GraphResult() {
  int16_t r = result_;
  result_ = kGrOk;
  return r;
}

void Graph::CloseGraph() {
  if (!active_) return;
  active_ = false;
  // The backend keeps the last picture before the mode change clears it.
  m_.backend().CloseDisplay(m_);
  m_.SetVideoMode(0x03);
}

void Graph::SetPalette(int n, int colour) {
  if (n < 0 || n > 15) return;
  m_.adapter.SetAttribute(n, static_cast<uint8_t>(colour));
}

void Graph::SetRGBPalette(int n, int r, int g, int b) {
  if (n < 0 || n > 255) return;
  m_.adapter.SetDac(n, static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
}

uint32_t Graph::ImageSize(int x1, int y1, int x2, int y2) {
  return static_cast<uint32_t>(ImageRecordSize(std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1));
}

namespace {

// The eight pixels from column x of row y as an adapter word, the pixel at x
// in the top bit of each plane's byte; pixels off the screen are 0.
PlaneWord Gather(const Adapter& a, int x, int y) {
  if (y < 0 || y >= kScreenHeight) return 0;
  const int byte = x >> 3;  // rounds down for columns left of the screen
  const int shift = x & 7;
  const auto at = [&](int b) -> PlaneWord {
    return b >= 0 && b < kBytesPerRow ? a.memory()[static_cast<size_t>(y * kBytesPerRow + b)] : 0;
  };
  if (shift == 0) return at(byte);
  return ((at(byte) << shift) & EveryPlane(static_cast<uint8_t>(0xFF << shift))) |
         ((at(byte + 1) >> (8 - shift)) & EveryPlane(static_cast<uint8_t>(0xFF >> (8 - shift))));
}

// The first `count` (1..8) pixels of a byte: its top bits.
uint8_t Leading(int count) { return static_cast<uint8_t>(0xFF00 >> count); }

}  // namespace

void Graph::GetImage(int x1, int y1, int x2, int y2, std::span<uint8_t> record) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  const size_t row_bytes = RecordRowBytes(w);
  const size_t need = ImageRecordSize(w, h);
  if (record.size() < need) return;
  SetRecordSize(record, w, h);
  record[need - 2] = 0;  // the spare bytes
  record[need - 1] = 0;
  // A byte's eight pixels at a time; bits past the width are 0.
  for (int r = 0; r < h; ++r) {
    for (size_t b = 0; b < row_bytes; ++b) {
      const int first = 8 * static_cast<int>(b);
      const PlaneWord pixels = Gather(m_.adapter, x1 + first, y1 + r) & EveryPlane(Leading(std::min(8, w - first)));
      for (int p = 0; p < 4; ++p) record[RecordPlaneOffset(w, r, p) + b] = static_cast<uint8_t>(pixels >> (8 * p));
    }
  }
}

void Graph::PutImage(int x, int y, std::span<const uint8_t> record, int mode) {
  const int w = RecordWidth(record);
  const size_t row_bytes = RecordRowBytes(w);
  // Never read past the record that was handed in: a row cut short and all
  // after it are left out.
  const int rows = RecordWholeRows(record);
  Adapter& a = m_.adapter;
  // Pixels of one screen byte: the record's where mask is set, combined
  // with the screen's by the mode.
  const auto place = [&](int byte, int sy, PlaneWord pixels, PlaneWord mask) {
    if (byte < 0 || byte >= kBytesPerRow || mask == 0) return;
    const auto offset = static_cast<uint16_t>(sy * kBytesPerRow + byte);
    const PlaneWord old = a.memory()[offset];
    PlaneWord value = pixels;
    switch (mode) {
      case kXorPut: value = old ^ pixels; break;
      case kOrPut: value = old | pixels; break;
      case kAndPut: value = old & pixels; break;
      case kNotPut: value = ~pixels; break;
      default: break;
    }
    a.Merge(offset, value, mask);
  };
  const int shift = x & 7;
  for (int r = 0; r < rows; ++r) {
    const int sy = y + r;
    if (sy < 0 || sy >= kScreenHeight) continue;
    for (size_t b = 0; b < row_bytes; ++b) {
      const int first = 8 * static_cast<int>(b);
      const uint8_t used = Leading(std::min(8, w - first));
      PlaneWord pixels = 0;
      for (int p = 0; p < 4; ++p) pixels |= PlaneWord{record[RecordPlaneOffset(w, r, p) + b]} << (8 * p);
      // The byte's pixels start `shift` pixels into a screen byte and run
      // on into the next.
      const int byte = (x + first) >> 3;
      place(byte, sy, (pixels >> shift) & EveryPlane(static_cast<uint8_t>(0xFF >> shift)),
            EveryPlane(static_cast<uint8_t>(used >> shift)));
      if (shift != 0) {
        place(byte + 1, sy, (pixels << (8 - shift)) & EveryPlane(static_cast<uint8_t>(0xFF << (8 - shift))),
              EveryPlane(static_cast<uint8_t>(used << (8 - shift))));
      }
    }
  }
}

void Graph::SetFillStyle(int pattern, int colour) {
  fill_pattern_ = pattern;
  fill_colour_ = colour & 15;
}

void Graph::Bar(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  m_.adapter.Fill(x1, y1, x2, y2, static_cast<uint8_t>(fill_pattern_ == kEmptyFill ? 0 : fill_colour_));
}

void Graph::SetColor(int colour) { colour_ = colour & 15; }

void Graph::Plot(int x, int y, int colour) {
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return;
  uint8_t v = static_cast<uint8_t>(colour & 15);
  if (write_mode_ == kXorPut) v ^= m_.adapter.Pixel(x, y);
  m_.adapter.SetPixel(x, y, v);
}

void Graph::Rectangle(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  Line(x1, y1, x2, y1);
  if (y2 > y1) Line(x1, y2, x2, y2);
  if (y2 - y1 > 1) {
    Line(x1, y1 + 1, x1, y2 - 1);
    if (x2 > x1) Line(x2, y1 + 1, x2, y2 - 1);
  }
}

void Graph::Line(int x1, int y1, int x2, int y2) {
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    Plot(x1, y1, colour_);
    if (x1 == x2 && y1 == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

void Graph::PutPixel(int x, int y, int colour) { m_.adapter.SetPixel(x, y, static_cast<uint8_t>(colour & 15)); }

uint8_t Graph::GetPixel(int x, int y) const { return m_.adapter.Pixel(x, y); }

void Graph::OutTextXY(int x, int y, std::string_view text) {
  // The 8 x 8 font: only a glyph's own pixels are drawn.
  for (size_t i = 0; i < text.size(); ++i) {
    const auto code = static_cast<uint8_t>(text[i]);
    const int cx = x + 8 * static_cast<int>(i);
    for (int row = 0; row < 8; ++row) {
      const uint8_t bits = font_[code * 8u + static_cast<unsigned>(row)];
      for (int col = 0; col < 8; ++col) {
        if (bits & (0x80 >> col)) m_.adapter.SetPixel(cx + col, y + row, static_cast<uint8_t>(colour_));
      }
    }
  }
}

void Graph::SetTextStyle(int font, int direction, int size) {
  // Only the 8 x 8 font, horizontal; size 0 keeps cells of 8 x 8.
  text_font_ = font;
  text_direction_ = direction;
  text_size_ = size < 1 ? 1 : size;
}

}  // namespace pc
