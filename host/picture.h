// Pictures of the screen: the planes seen through the palette, with or
// without the mouse pointer, and PNG files of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/adapter.h"
#include "pc/mouse_driver.h"

namespace pc {

struct Picture {
  int width = kScreenWidth;
  int height = kScreenHeight;
  std::vector<uint32_t> rgb;  // 0xRRGGBB, row by row
};

// The screen as shown: every pixel through attribute and colour registers.
Picture RenderScreen(const Adapter& adapter);
// The same into a caller's buffer of 640 x 350 pixels (the backends' frame).
void RenderScreenInto(const Adapter& adapter, uint32_t* out);
// The arrow pointer with its hot spot at (x, y).
void DrawPointer(uint32_t* rgb, int width, int height, int x, int y);
void DrawPointer(Picture& picture, int x, int y);
// The screen as the user sees it: the pointer drawn where it is visible.
Picture ScreenAsSeen(const Adapter& adapter, const MouseDriver& mouse);
// The picture stretched to 4:3 (640 x 480), each screen row spread over
// 480/350 rows.
Picture StretchToAspect(const Picture& picture);

bool WritePng(const std::string& path, const Picture& picture);
// A PNG file read back as a picture (colours only; transparency is dropped).
std::optional<Picture> ReadPng(const std::string& path);

}  // namespace pc
