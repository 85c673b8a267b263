// The adapter against a plain model of the EGA graphics controller, plane by
// plane and bit by bit: random register settings, reads and writes in every
// read and write mode, function and rotate count; the planes, the latches
// and every read must agree. Also the plane view and the rectangle fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>

#include "pc/adapter.h"

namespace {

using pc::Adapter;

// The controller as the documentation describes it, one plane at a time.
struct Model {
  // Four planes of 65536 bytes each, one byte for every 16-bit offset. gc holds sixteen graphics
  // controller registers and map_mask the four plane-enable bits.
  std::array<std::array<uint8_t, 65536>, 4> planes{};
  std::array<uint8_t, 4> latches{};
  std::array<uint8_t, 16> gc{};
  uint8_t map_mask = 0x0F;

  // The register comparison after every step holds from the first step only if the Adapter starts
  // with these same values: misc 0x05, all four planes counted in colour compare, bit mask 0xFF,
  // everything else 0.
  Model() {
    gc[pc::kGcMisc] = 0x05;
    gc[pc::kGcColorDontCare] = 0x0F;
    gc[pc::kGcBitMask] = 0xFF;
  }

  // Each read loads all four latches first. Read mode 0 (bit 3 of the mode register clear) returns
  // the read-map plane. Read mode 1 sets each bit where every plane enabled in colour don't care
  // matches its colour compare bit; with no planes enabled every bit matches and the result is
  // 0xFF.
  uint8_t Read(uint16_t offset) {
    for (int p = 0; p < 4; ++p) latches[p] = planes[p][offset];
    if (!(gc[pc::kGcMode] & 0x08)) return latches[gc[pc::kGcReadMap] & 3];
    uint8_t result = 0;
    for (int bit = 0; bit < 8; ++bit) {
      bool match = true;
      for (int p = 0; p < 4; ++p) {
        if (!((gc[pc::kGcColorDontCare] >> p) & 1)) continue;
        if (((latches[p] >> bit) & 1) != ((gc[pc::kGcColorCompare] >> p) & 1)) match = false;
      }
      if (match) result = static_cast<uint8_t>(result | (1 << bit));
    }
    return result;
  }

  // The function select values are 1 for AND, 2 for OR and 3 for XOR with the latch; 0 replaces
  // with the data.
  static int Function(int f, int data, int latch) {
    switch (f) {
      case 1: return data & latch;
      case 2: return data | latch;
      case 3: return data ^ latch;
      default: return data;
    }
  }

  void Write(uint16_t offset, uint8_t value) {
    const int mode = gc[pc::kGcMode] & 3;
    const int rotate = gc[pc::kGcRotate] & 7;
    const int f = (gc[pc::kGcRotate] >> 3) & 3;
    // This rotates right by 0..7. The & 7 turns the left shift for a count of 0 into 0 instead of
    // 8, so rotate 0 returns the value unchanged.
    const uint8_t rotated = static_cast<uint8_t>((value >> rotate) | (value << ((8 - rotate) & 7)));
    for (int p = 0; p < 4; ++p) {
      // Planes outside the map mask keep their memory untouched.
      if (!((map_mask >> p) & 1)) continue;
      uint8_t out = 0;
      for (int bit = 0; bit < 8; ++bit) {
        const int latch = (latches[p] >> bit) & 1;
        const int set_reset = (gc[pc::kGcSetReset] >> p) & 1;
        bool masked = (gc[pc::kGcBitMask] >> bit) & 1;
        int data = 0;
        switch (mode) {
          // Mode 0 takes set/reset where it is enabled for the plane and the rotated byte
          // otherwise. Mode 2 spreads bit p of the value over all eight bits of plane p. Mode 3
          // uses set/reset data and narrows the bit mask by the rotated byte.
          case 0: data = ((gc[pc::kGcEnableSetReset] >> p) & 1) ? set_reset : (rotated >> bit) & 1; break;
          case 1: data = latch; break;
          case 2: data = (value >> p) & 1; break;
          case 3: data = set_reset, masked = masked && ((rotated >> bit) & 1); break;
        }
        // Bits outside the mask, and every bit in mode 1, come from the latch and not from the
        // plane memory, which is why a write without a prior read can change unmasked pixels.
        int result = latch;
        if (mode == 1) {
          result = latch;
        } else if (masked) {
          result = Function(f, data, latch);
        }
        out = static_cast<uint8_t>(out | (result << bit));
      }
      planes[p][offset] = out;
    }
  }
};

void Expect(const Adapter& a, const Model& m, uint16_t offset, const char* when) {
  // Both planes and latches are compared at the touched offset only.
  for (int p = 0; p < 4; ++p) {
    ASSERT_EQ(a.Plane(p)[offset], m.planes[p][offset]) << when << ": plane " << p << " offset " << offset;
    ASSERT_EQ(a.latches()[p], m.latches[p]) << when << ": latch " << p;
  }
}

TEST(EgaModel, EveryModeFunctionAndMaskAgreesWithThePlaneModel) {
  Adapter a;
  Model m;
  // The fixed seed makes each run repeat the same sequence of steps.
  std::mt19937 random(1234);
  auto byte = [&] { return static_cast<uint8_t>(random() & 0xFF); };
  // A few offsets, so that reads and writes meet earlier writes.
  const std::array<uint16_t, 4> offsets = {0, 1, 27999, 65535};
  for (int step = 0; step < 20000; ++step) {
    const uint16_t offset = offsets[random() % offsets.size()];
    // Cases 0 and 1 set registers, 2 reads, and 3..5 write, so writes are half of all steps.
    switch (random() % 6) {
      case 0: {
        // Indices 0..8 cover the nine graphics controller registers the model uses.
        const auto index = static_cast<uint8_t>(random() % 9);
        const uint8_t value = byte();
        a.OutW(pc::kGraphicsPort, static_cast<uint16_t>(value << 8 | index));
        m.gc[index] = value;
        break;
      }
      case 1: {
        // Sequencer register 2 is the map mask; other indices leave it.
        const auto index = static_cast<uint8_t>(random() % 2 ? 2 : random() % 5);
        const uint8_t value = byte();
        a.OutB(pc::kSequencerPort, index);
        a.OutB(pc::kSequencerPort + 1, value);
        // Only the low four bits are kept, and map_mask() must report the same.
        if (index == 2) m.map_mask = value & 0x0F;
        break;
      }
      case 2:
        ASSERT_EQ(a.ReadMemory(offset), m.Read(offset)) << "read at step " << step;
        Expect(a, m, offset, "after a read");
        break;
      default: {
        const uint8_t value = byte();
        a.WriteMemory(offset, value);
        m.Write(offset, value);
        Expect(a, m, offset, "after a write");
        break;
      }
    }
    // Register state is checked after every step, so a register write that lands in the wrong
    // place fails at once.
    for (int index = 0; index < 9; ++index) ASSERT_EQ(a.gc(static_cast<uint8_t>(index)), m.gc[index]);
    ASSERT_EQ(a.map_mask(), m.map_mask);
  }
}

TEST(EgaModel, PlaneViewReadsEachPlaneOfThePixels) {
  Adapter a;
  // Pixel 0 is bit 0x80 of byte 0, and pixel 9 is bit 0x40 of byte 1 in planes 1 and 2. Pixel
  // (639, 349) is bit 0x01 of byte 349 * 80 + 79 = 27999 in plane 3.
  a.SetPixel(0, 0, 0b0001);
  a.SetPixel(9, 0, 0b0110);
  a.SetPixel(639, 349, 0b1000);
  const uint16_t last = 349 * 80 + 79;
  EXPECT_EQ(a.Plane(0)[0], 0x80);
  EXPECT_EQ(a.Plane(1)[1], 0x40);
  EXPECT_EQ(a.Plane(2)[1], 0x40);
  EXPECT_EQ(a.Plane(3)[last], 0x01);
  for (int p = 0; p < 4; ++p) {
    const auto plane = a.Plane(p);
    // Every plane view spans the full 65536 bytes, and each holds exactly one non-zero byte.
    EXPECT_EQ(plane.end() - plane.begin(), 65536);
    int set = 0;
    for (uint8_t b : plane) set += b != 0;
    EXPECT_EQ(set, 1) << p;
  }
}

struct FillCase {
  const char* name;
  int x1, y1, x2, y2;
};

TEST(EgaModel, FillSetsExactlyTheClippedRectangle) {
  const FillCase cases[] = {
      {"inside one byte", 2, 3, 5, 4},
      {"one pixel", 7, 0, 7, 0},
      {"two neighbouring bytes", 6, 10, 9, 12},
      {"whole bytes", 8, 20, 23, 20},
      {"a whole row", 0, 349, 639, 349},
      {"clipped on the left and top", -5, -3, 3, 2},
      {"clipped on the right and bottom", 630, 340, 700, 400},
      {"off the screen", 640, 0, 700, 10},
      {"above the screen", 0, -10, 10, -1},
  };
  for (const FillCase& c : cases) {
    Adapter a;
    // Every seventh row is filled with colours 1..15, so a change or a missed change shows as a
    // wrong pixel.
    for (int y = 0; y < pc::kScreenHeight; y += 7) {
      for (int x = 0; x < pc::kScreenWidth; ++x) a.SetPixel(x, y, static_cast<uint8_t>((x + y) % 15 + 1));
    }
    Adapter before = a;
    const uint64_t generation = a.generation();
    // 0x1C keeps its low four bits, 0x0C.
    a.Fill(c.x1, c.y1, c.x2, c.y2, 0x1C);  // only the low four bits count
    bool any = false;
    for (int y = 0; y < pc::kScreenHeight; ++y) {
      for (int x = 0; x < pc::kScreenWidth; ++x) {
        const bool inside = c.x1 <= x && x <= c.x2 && c.y1 <= y && y <= c.y2;
        any = any || inside;
        ASSERT_EQ(a.Pixel(x, y), inside ? 0x0C : before.Pixel(x, y)) << c.name << " at " << x << "," << y;
      }
    }
    // The generation changes exactly when some pixel of the rectangle is on the screen; the
    // above-screen case touches none.
    EXPECT_EQ(a.generation() != generation, any) << c.name;
    for (int p = 0; p < 4; ++p) {
      // Bytes from 28000 on lie past the 350 * 80 visible bytes and must stay as they were.
      EXPECT_TRUE(std::equal(a.Plane(p).begin() + 28000, a.Plane(p).end(), before.Plane(p).begin() + 28000)) << c.name;
    }
  }
}

}  // namespace
