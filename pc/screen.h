// The screen's geometry, stated once: the EGA's 640 x 350 mode with four
// planes of 80 bytes a row, and the 4:3 picture a monitor makes of it. The
// adapter, the kernel, the kit, the picture, the view and the page all read
// it from here.
#pragma once

namespace pc {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 350;
constexpr int kLastColumn = kScreenWidth - 1;  // 639
constexpr int kLastRow = kScreenHeight - 1;    // 349
// A plane's bytes: eight pixels a byte.
constexpr int kBytesPerRow = kScreenWidth / 8;
constexpr int kPlaneBytes = kBytesPerRow * kScreenHeight;  // 28000
// A 4:3 monitor shows the 350 rows as tall as 480 would be.
constexpr int kAspectHeight = kScreenWidth * 3 / 4;

}  // namespace pc
