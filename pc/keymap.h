// How the host's window maps onto the PC: SDL key presses to the codes the
// keyboard BIOS delivers, window positions to screen pixels and back, and the
// size a window starts at. Pure functions, so they are tested without a window.
#pragma once

#include <SDL2/SDL_keyboard.h>

#include <cstdint>
#include <optional>

#include "pc/keyboard.h"

namespace pc {

// Scan codes of the extended keys beyond the basic ones in pc/keyboard.h, as
// the PC BIOS gives them with a zero character code.
namespace scan {
constexpr uint8_t kAltEsc = 1, kAltBackspace = 14, kShiftTab = 15;
constexpr uint8_t kCtrl2 = 3;  // Ctrl+2 (and Ctrl+@): the NUL character
constexpr uint8_t kAltQ = 16;  // Alt+Q..P along the top row: 16..25
constexpr uint8_t kAltLeftBracket = 26, kAltRightBracket = 27;
constexpr uint8_t kAltA = 30;  // Alt+A..L along the middle row: 30..38
constexpr uint8_t kAltSemicolon = 39, kAltQuote = 40, kAltBackquote = 41, kAltBackslash = 43;
constexpr uint8_t kAltZ = 44;  // Alt+Z..M along the bottom row: 44..50
constexpr uint8_t kAltComma = 51, kAltPeriod = 52, kAltSlash = 53;
constexpr uint8_t kCenter = 76;  // keypad 5 without Num Lock (enhanced BIOS)
constexpr uint8_t kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117, kCtrlPgDn = 118, kCtrlHome = 119;
constexpr uint8_t kAlt1 = 120;  // Alt+1..9, Alt+0: 120..129
constexpr uint8_t kAltMinus = 130, kAltEquals = 131;
constexpr uint8_t kCtrlPgUp = 132;
constexpr uint8_t kCtrlUp = 141, kCtrlCenter = 143, kCtrlDown = 145, kCtrlIns = 146, kCtrlDel = 147;
constexpr uint8_t kCtrlTab = 148;
constexpr uint8_t kAltHome = 151, kAltUp = 152, kAltPgUp = 153, kAltLeft = 155, kAltRight = 157;
constexpr uint8_t kAltEnd = 159, kAltDown = 160, kAltPgDn = 161, kAltIns = 162, kAltDel = 163;
constexpr uint8_t kAltTab = 165;
}  // namespace scan

// The key a press of this SDL key with these modifiers puts into the BIOS
// buffer, when the press itself does so. Keys that type a character (letters,
// digits, punctuation, space, keypad digits with Num Lock) give nothing here:
// their character comes with the text input that follows. With Ctrl or Alt
// held they give their control code or Alt scan code instead. Modifier keys
// alone, keys the PC lacks and Alt+Enter (the window's own) give nothing.
std::optional<Key> KeyFromSdl(SDL_Keycode key, uint16_t mod);

// Whether the text input that follows a press with these modifiers is typed
// text. Ctrl or Alt alone turn a key into a control code or Alt code (or
// nothing), never a character; AltGr (Ctrl+Alt on some systems) types text.
bool TypesText(uint16_t mod);

// Alt+Enter: the window switches between a window and the full screen.
bool IsFullscreenToggle(SDL_Keycode key, uint16_t mod);

// Ctrl+F5: the window saves a picture of the screen; the program never sees it.
bool IsScreenshotKey(SDL_Keycode key, uint16_t mod);

// ---- The picture in the window ----

struct Rect {
  int x, y, w, h;
};

struct Point {
  int x, y;
};

// The window as it is now: its size in window coordinates (what mouse events
// use) and in pixels (more than that on a high-DPI display).
struct WindowView {
  int window_w, window_h;
  int pixel_w, pixel_h;
  bool aspect;  // the 640 x 350 screen shown at 4:3
};

// The largest rectangle of the picture's proportions (640 x 480 with aspect
// correction, else 640 x 350) centred in an area of w x h pixels; the rest is
// a black border.
Rect FitPicture(int w, int h, bool aspect);

// The screen pixel under a window position. Positions on the border give the
// nearest pixel at the picture's edge.
Point ScreenFromWindow(const WindowView& view, int wx, int wy);
// The window position over the middle of a screen pixel.
Point WindowFromScreen(const WindowView& view, int sx, int sy);
// Whether a window position lies over the picture (not on the border).
bool OverPicture(const WindowView& view, int wx, int wy);

// The size a window starts at, in window coordinates: scale times the picture
// (640 x 480 with aspect correction, else 640 x 350). For scale 0, the largest
// size within 85% of the usable display area: a whole multiple of the picture
// from twice up, one and a half or once below that, and on a display too small
// even for once, the picture shrunk to fit.
Point StartWindowSize(int scale, bool aspect, int usable_w, int usable_h);

}  // namespace pc
