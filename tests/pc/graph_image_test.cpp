// GetImage and PutImage, which work a byte's eight pixels at a time, against
// the plain pixel-by-pixel definition of the image record: random screens,
// rectangles and records at every alignment, partly or wholly off the
// screen, in every mode, with records cut short.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "host/script/script_backend.h"
#include "pc/machine.h"
#include "tests/support/harness.h"

namespace {

using testing_support::TempDir;

struct Kernel {
  // The machine is built in the body after the stage files are in place. It is declared last, so
  // it is destroyed before the backend and folder it was built with. InitGraph then selects
  // kDriverVga and kModeVgaMed.
  Kernel() : backend({}) {
    dir.WithStageFiles();
    pc::MachineConfig config;
    config.dir = dir.path();
    machine = std::make_unique<pc::Machine>(backend, config);
    int16_t driver = pc::kDriverVga, mode = pc::kModeVgaMed;
    machine->graph.InitGraph(driver, mode, "");
  }
  pc::Graph& g() { return machine->graph; }
  pc::Adapter& a() { return machine->adapter; }
  TempDir dir;
  pc::ScriptBackend backend;
  std::unique_ptr<pc::Machine> machine;
};

// The record as defined pixel by pixel: planes 3..0 per row, leftmost pixel
// in the top bit, pixels off the screen 0, two spare bytes of 0.
std::vector<uint8_t> ModelGet(const pc::Adapter& a, int x1, int y1, int x2, int y2) {
  // row_bytes is the width rounded up to whole bytes, and the header stores width - 1 and height -
  // 1 low byte first. A pixel lands at 4 + (r * 4 + (3 - p)) * row_bytes + c / 8. For example, w =
  // 10 gives row_bytes 2, so pixel 9 of row 0 in plane 0 is byte 4 + 3 * 2 + 1 = 11, bit 0x40.
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  const size_t row_bytes = static_cast<size_t>((w + 7) / 8);
  std::vector<uint8_t> record(pc::Graph::ImageSize(x1, y1, x2, y2), 0);
  record[0] = static_cast<uint8_t>((w - 1) & 0xFF);
  record[1] = static_cast<uint8_t>((w - 1) >> 8);
  record[2] = static_cast<uint8_t>((h - 1) & 0xFF);
  record[3] = static_cast<uint8_t>((h - 1) >> 8);
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      const uint8_t v = a.Pixel(x1 + c, y1 + r);
      for (int p = 0; p < 4; ++p) {
        if ((v >> p) & 1) record[4 + (static_cast<size_t>(r) * 4 + static_cast<size_t>(3 - p)) * row_bytes + static_cast<size_t>(c / 8)] |= static_cast<uint8_t>(0x80 >> (c % 8));
      }
    }
  }
  return record;
}

void ModelPut(pc::Adapter& a, int x, int y, const std::vector<uint8_t>& record, int mode) {
  // A record cut short is drawn only up to its last complete row of four plane rows.
  const int w = (record[0] | (record[1] << 8)) + 1;
  const int h = (record[2] | (record[3] << 8)) + 1;
  const size_t row_bytes = static_cast<size_t>((w + 7) / 8);
  for (int r = 0; r < h; ++r) {
    const size_t row_start = 4 + static_cast<size_t>(r) * 4 * row_bytes;
    if (row_start + 4 * row_bytes > record.size()) return;
    for (int c = 0; c < w; ++c) {
      const int sx = x + c, sy = y + r;
      // Pixels off the screen are skipped, while the rest of the row is still drawn.
      if (sx < 0 || sx >= pc::kScreenWidth || sy < 0 || sy >= pc::kScreenHeight) continue;
      uint8_t v = 0;
      for (int p = 0; p < 4; ++p) {
        if (record[row_start + static_cast<size_t>(3 - p) * row_bytes + static_cast<size_t>(c / 8)] & (0x80 >> (c % 8))) v |= static_cast<uint8_t>(1 << p);
      }
      const uint8_t old = a.Pixel(sx, sy);
      // XOR, OR and AND combine with the old pixel, NOT inverts the record's colour within four
      // bits, and any other mode, 5 included, copies.
      switch (mode) {
        case pc::kXorPut: v ^= old; break;
        case pc::kOrPut: v |= old; break;
        case pc::kAndPut: v &= old; break;
        case pc::kNotPut: v = static_cast<uint8_t>(~v & 15); break;
        default: break;
      }
      a.SetPixel(sx, sy, v);
    }
  }
}

void Scribble(pc::Adapter& a, std::mt19937& random) {
  for (int y = 0; y < pc::kScreenHeight; ++y) {
    for (int x = 0; x < pc::kScreenWidth; ++x) a.SetPixel(x, y, static_cast<uint8_t>(random() & 15));
  }
}

TEST(GraphImage, GetImageMatchesThePixelDefinitionAtEveryAlignment) {
  Kernel k;
  std::mt19937 random(99);
  Scribble(k.a(), random);
  struct Box { int x1, y1, x2, y2; };
  std::vector<Box> boxes = {{0, 0, 0, 0}, {7, 3, 8, 4}, {-5, -2, 12, 6}, {630, 340, 660, 360}, {-20, 100, -1, 110},
                            {0, 0, 639, 349}, {13, 20, 47, 44}};
  for (int i = 0; i < 200; ++i) {
    // x1 falls in -30..669 and y1 in -25..374, with up to 70 extra columns and 30 extra rows, so
    // many boxes reach past an edge.
    const int x1 = static_cast<int>(random() % 700) - 30, y1 = static_cast<int>(random() % 400) - 25;
    boxes.push_back({x1, y1, x1 + static_cast<int>(random() % 70), y1 + static_cast<int>(random() % 30)});
  }
  for (const Box& b : boxes) {
    const std::vector<uint8_t> want = ModelGet(k.a(), b.x1, b.y1, b.x2, b.y2);
    // Three guard bytes of 0xEE after the expected length show any write past the record.
    std::vector<uint8_t> got(want.size() + 3, 0xEE);
    k.g().GetImage(b.x2, b.y2, b.x1, b.y1, got);  // corners in either order
    EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin())) << b.x1 << "," << b.y1 << " .. " << b.x2 << "," << b.y2;
    EXPECT_EQ(got[want.size()], 0xEE) << "wrote past the record";
  }
}

TEST(GraphImage, PutImageMatchesThePixelDefinitionInEveryMode) {
  Kernel k;
  pc::Adapter model;
  std::mt19937 random(7);
  for (int i = 0; i < 300; ++i) {
    // Every 50 steps both screens are refilled from the same pixels, so the model starts equal to
    // the adapter.
    if (i % 50 == 0) {
      Scribble(k.a(), random);
      model = k.a();
    }
    const int w = 1 + static_cast<int>(random() % 45), h = 1 + static_cast<int>(random() % 20);
    std::vector<uint8_t> record(pc::Graph::ImageSize(0, 0, w - 1, h - 1));
    for (auto& b : record) b = static_cast<uint8_t>(random());
    record[0] = static_cast<uint8_t>(w - 1);
    record[1] = 0;
    record[2] = static_cast<uint8_t>(h - 1);
    record[3] = 0;
    // The new length lies in 4..size - 1, so the header always stays while at least the last row
    // is incomplete.
    if (i % 7 == 0) record.resize(4 + random() % (record.size() - 4));  // cut short
    const int x = static_cast<int>(random() % 720) - 50, y = static_cast<int>(random() % 400) - 30;
    // x falls in -50..669 and y in -30..369.
    const int mode = static_cast<int>(random() % 6);  // 5: no mode of its own, a copy
    k.g().PutImage(x, y, record, mode);
    ModelPut(model, x, y, record, mode);
    for (int p = 0; p < 4; ++p) {
      ASSERT_TRUE(std::equal(model.Plane(p).begin(), model.Plane(p).end(), k.a().Plane(p).begin()))
          << "step " << i << ": " << w << " x " << h << " at " << x << "," << y << " mode " << mode << ", plane " << p;
    }
  }
}

TEST(GraphImage, PutImageOutsideTheScreenChangesNothing) {
  Kernel k;
  // A 16 by 4 record whose body bytes are all 0xFF draws colour 15 everywhere.
  std::vector<uint8_t> record(pc::Graph::ImageSize(0, 0, 15, 3), 0xFF);
  record[0] = 15;
  record[1] = record[3] = 0;
  record[2] = 3;
  const uint64_t generation = k.a().generation();
  // Each of the four placements lies wholly past one edge; for example, x = -16 ends at column -1.
  // The unchanged generation shows nothing was written.
  for (auto [x, y] : {std::pair{-16, 0}, {640, 10}, {0, -4}, {100, 350}}) k.g().PutImage(x, y, record, pc::kCopyPut);
  EXPECT_EQ(k.a().generation(), generation);
  // At x = -15 only the record's last column lands on the screen, at x = 0, so pixel 1 keeps its
  // 0.
  k.g().PutImage(-15, 0, record, pc::kCopyPut);
  EXPECT_EQ(k.g().GetPixel(0, 0), 15);
  EXPECT_EQ(k.g().GetPixel(1, 0), 0);
}

}  // namespace
