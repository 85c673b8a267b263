// The adapter's registers and planes behave as the EGA's do.
#include <gtest/gtest.h>

#include "pc/adapter.h"

namespace {

using pc::Adapter;

// Packs the value into the high byte and the register index into the low byte, so one 16-bit write
// to the graphics port selects a register and sets it. For example, index kGcBitMask with value
// 0x21 goes out as 0x21 << 8 | kGcBitMask.
void Gc(Adapter& a, uint8_t index, uint8_t value) { a.OutW(pc::kGraphicsPort, static_cast<uint16_t>(value << 8 | index)); }

TEST(Adapter, SixteenBitWriteSetsIndexAndValueAtOnce) {
  Adapter a;
  Gc(a, pc::kGcBitMask, 0x21);
  Gc(a, pc::kGcMode, 2);
  EXPECT_EQ(a.gc(pc::kGcBitMask), 0x21);
  EXPECT_EQ(a.gc(pc::kGcMode), 2);
}

TEST(Adapter, ReadLoadsAllFourLatchesAndReturnsTheReadMapPlane) {
  Adapter a;
  // Value 0b1010 puts pixel 0 (bit 0x80 of byte 0) in planes 1 and 3. Value 0b0101 below puts
  // pixel 7 (bit 0x01) in planes 0 and 2, which is why the latches read 0x01, 0x80, 0x01, 0x80.
  a.SetPixel(0, 0, 0b1010);
  a.SetPixel(7, 0, 0b0101);
  EXPECT_EQ(a.ReadMemory(0), 0x01);  // read map 0: plane 0 has pixel 7 only
  EXPECT_EQ(a.latches()[0], 0x01);
  EXPECT_EQ(a.latches()[1], 0x80);
  EXPECT_EQ(a.latches()[2], 0x01);
  EXPECT_EQ(a.latches()[3], 0x80);
  Gc(a, pc::kGcReadMap, 3);
  EXPECT_EQ(a.ReadMemory(0), 0x80);
}

TEST(Adapter, WriteModeTwoChangesOnlyTheMaskedPixelFromTheColourBits) {
  Adapter a;
  for (int x = 0; x < 8; ++x) a.SetPixel(x, 5, static_cast<uint8_t>(x + 5));
  // Each row is 80 bytes (640 pixels, eight to a byte), so row 5 starts at byte 400. Pixels 0..7
  // of that row hold the colours 5..12.
  const uint16_t offset = 5 * 80;
  // The bit mask 0x80 >> 2 = 0x20 selects pixel 2 only.
  Gc(a, pc::kGcBitMask, 0x80 >> 2);
  Gc(a, pc::kGcMode, 2);
  // The read loads the latches with the row's own pixels, so the unmasked pixels are written back
  // unchanged.
  a.ReadMemory(offset);
  // In write mode 2 only the low four bits of 0x1F count, so the masked pixel 2 becomes colour 15.
  a.WriteMemory(offset, 0x1F);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(a.Pixel(x, 5), x == 2 ? 15 : x + 5) << x;
}

TEST(Adapter, WriteModeTwoWithoutLoadingTheLatchesUsesStaleLatches) {
  // Why the read comes first: the unmasked pixels come from the latches.
  Adapter a;
  a.SetPixel(1, 0, 9);
  Gc(a, pc::kGcBitMask, 0x80);
  Gc(a, pc::kGcMode, 2);
  // Pixel 1 is outside the mask and takes its bits from the zeroed latches, so its 9 is lost.
  a.WriteMemory(0, 3);  // latches still hold zeros
  EXPECT_EQ(a.Pixel(0, 0), 3);
  EXPECT_EQ(a.Pixel(1, 0), 0);
}

TEST(Adapter, WriteModeZeroHonoursSetResetMapMaskAndBitMask) {
  Adapter a;
  a.ReadMemory(0);
  a.WriteMemory(0, 0xFF);  // plain write: all planes, all bits
  EXPECT_EQ(a.Pixel(3, 0), 15);
  // Set/reset value 5, enabled on all four planes, replaces the data byte. The bit mask 0x0F
  // limits the write to pixels 4..7, so pixel 3 keeps the 15 from the latches and pixel 4 becomes
  // 5.
  Gc(a, pc::kGcSetReset, 0x05);
  Gc(a, pc::kGcEnableSetReset, 0x0F);
  Gc(a, pc::kGcBitMask, 0x0F);
  a.ReadMemory(0);
  a.WriteMemory(0, 0x00);
  EXPECT_EQ(a.Pixel(3, 0), 15);
  EXPECT_EQ(a.Pixel(4, 0), 5);
  // Low byte 2 selects the map mask register and high byte 1 sets it.
  a.OutW(pc::kSequencerPort, 0x0102);  // map mask: plane 0 only
  EXPECT_EQ(a.map_mask(), 1);
}

TEST(Adapter, ModeSetClearsMemoryAndGivesTheStandardColours) {
  Adapter a;
  a.SetPixel(10, 10, 7);
  a.SetMode10h();
  EXPECT_EQ(a.Pixel(10, 10), 0);
  EXPECT_EQ(a.ShownRgb(0), 0x000000u);
  EXPECT_EQ(a.ShownRgb(6), 0xAA5500u);  // brown through attribute 14h
  EXPECT_EQ(a.ShownRgb(9), 0x5555FFu);
  EXPECT_EQ(a.ShownRgb(15), 0xFFFFFFu);
}

TEST(Adapter, PixelValueShowsThroughAttributeThenColourRegister) {
  Adapter a;
  // Pixel value 3 goes through attribute 3 to colour register 40. DAC levels run from 0 to 63, so
  // 63 shows as 0xFF.
  a.SetAttribute(3, 40);
  a.SetDac(40, 63, 0, 63);
  EXPECT_EQ(a.ShownRgb(3), 0xFF00FFu);
  a.SetDac(3, 1, 2, 3);
  EXPECT_EQ(a.ShownRgb(3), 0xFF00FFu);  // register 3 is not what value 3 uses
}

TEST(Adapter, RetraceSeventyTimesASecond) {
  // Bit 3 (value 8) of the input status is set during vertical retrace. Retrace starts each frame
  // at 0 and ends after kRetraceMicros.
  EXPECT_EQ(Adapter::InputStatus(0) & 8, 8);
  EXPECT_EQ(Adapter::InputStatus(pc::kRetraceMicros) & 8, 0);
  EXPECT_EQ(Adapter::InputStatus(pc::kFrameMicros) & 8, 8);
  EXPECT_EQ(Adapter::NextRetraceEdge(0), pc::kRetraceMicros);
  EXPECT_EQ(Adapter::NextRetraceEdge(pc::kRetraceMicros), pc::kFrameMicros);
  // Sampling every 100 microseconds over one second and counting each rise of bit 3 gives one rise
  // per frame. Because last starts false, the retrace at t = 0 counts too.
  int starts = 0;
  bool last = false;
  for (uint64_t t = 0; t < 1000000; t += 100) {
    const bool on = Adapter::InputStatus(t) & 8;
    if (on && !last) ++starts;
    last = on;
  }
  EXPECT_EQ(starts, 70);
}

}  // namespace
