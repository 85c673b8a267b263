// The graphics kernel: the drawing operations the programs call, working on
// the adapter's planes. It loads its driver file EGAVGA.BGI from the current
// directory at InitGraph and takes its font and start-up palette from there.
//
// Not emulated: other drivers and modes, viewports, circles, arcs, polygons,
// flood fill, fill patterns other than solid and empty, line styles, stroked
// fonts and text justification — nothing the programs call.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace pc {

class Machine;

// Result codes of GraphResult.
constexpr int16_t kGrOk = 0;
constexpr int16_t kGrNotDetected = -2;
constexpr int16_t kGrFileNotFound = -3;
constexpr int16_t kGrInvalidDriver = -4;

constexpr int16_t kDriverVga = 9;
constexpr int16_t kModeVgaMed = 1;  // 640 x 350, 16 colours

// PutImage modes and write modes.
constexpr int kCopyPut = 0, kXorPut = 1, kOrPut = 2, kAndPut = 3, kNotPut = 4;

constexpr int kSolidFill = 1;
constexpr int kEmptyFill = 0;

class Graph {
 public:
  explicit Graph(Machine& m) : m_(m) {}

  void InitGraph(int16_t& driver, int16_t& mode, std::string_view path);
  int16_t GraphResult();  // reading resets it to 0
  void CloseGraph();

  void SetPalette(int n, int colour);                  // attribute register n
  void SetRGBPalette(int n, int r, int g, int b);      // colour register n, 6-bit

  // Image records, laid out as pc/image_record.h describes.
  static uint32_t ImageSize(int x1, int y1, int x2, int y2);
  void GetImage(int x1, int y1, int x2, int y2, std::span<uint8_t> record);
  void PutImage(int x, int y, std::span<const uint8_t> record, int mode);

  void SetFillStyle(int pattern, int colour);
  void Bar(int x1, int y1, int x2, int y2);
  void SetColor(int colour);
  int GetColor() const { return colour_; }
  int fill_colour() const { return fill_colour_; }
  int fill_pattern() const { return fill_pattern_; }
  void SetWriteMode(int mode) { write_mode_ = mode; }
  int write_mode() const { return write_mode_; }
  void Rectangle(int x1, int y1, int x2, int y2);
  void Line(int x1, int y1, int x2, int y2);
  void PutPixel(int x, int y, int colour);
  uint8_t GetPixel(int x, int y) const;
  void OutTextXY(int x, int y, std::string_view text);
  void SetTextStyle(int font, int direction, int size);
  int text_font() const { return text_font_; }

  bool active() const { return active_; }
  const std::array<uint8_t, 2048>& font() const { return font_; }

 private:
  void Plot(int x, int y, int colour);  // honours the write mode
  void ResetState();

  Machine& m_;
  bool active_ = false;
  int16_t result_ = kGrOk;
  int colour_ = 15;
  int fill_pattern_ = kSolidFill;
  int fill_colour_ = 15;
  int write_mode_ = kCopyPut;
  int text_font_ = 0, text_direction_ = 0, text_size_ = 1;
  std::array<uint8_t, 2048> font_{};
};

}  // namespace pc
