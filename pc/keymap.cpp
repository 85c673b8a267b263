#include "pc/keymap.h"

#include <algorithm>
#include <cmath>

#include "pc/adapter.h"

namespace pc {

namespace {

// Scan codes of the letter keys, a to z, on the PC keyboard.
constexpr uint8_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Keys of the cursor block: the key alone (or with Shift), with Ctrl, with Alt.
struct Cursor {
  uint8_t plain, ctrl, alt;
};

constexpr Cursor kHomeKey{scan::kHome, scan::kCtrlHome, scan::kAltHome};
constexpr Cursor kUpKey{scan::kUp, scan::kCtrlUp, scan::kAltUp};
constexpr Cursor kPgUpKey{scan::kPgUp, scan::kCtrlPgUp, scan::kAltPgUp};
constexpr Cursor kLeftKey{scan::kLeft, scan::kCtrlLeft, scan::kAltLeft};
constexpr Cursor kRightKey{scan::kRight, scan::kCtrlRight, scan::kAltRight};
constexpr Cursor kEndKey{scan::kEnd, scan::kCtrlEnd, scan::kAltEnd};
constexpr Cursor kDownKey{scan::kDown, scan::kCtrlDown, scan::kAltDown};
constexpr Cursor kPgDnKey{scan::kPgDn, scan::kCtrlPgDn, scan::kAltPgDn};
constexpr Cursor kInsKey{scan::kIns, scan::kCtrlIns, scan::kAltIns};
constexpr Cursor kDelKey{scan::kDel, scan::kCtrlDel, scan::kAltDel};

const Cursor* CursorKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_HOME: return &kHomeKey;
    case SDLK_UP: return &kUpKey;
    case SDLK_PAGEUP: return &kPgUpKey;
    case SDLK_LEFT: return &kLeftKey;
    case SDLK_RIGHT: return &kRightKey;
    case SDLK_END: return &kEndKey;
    case SDLK_DOWN: return &kDownKey;
    case SDLK_PAGEDOWN: return &kPgDnKey;
    case SDLK_INSERT: return &kInsKey;
    case SDLK_DELETE: return &kDelKey;
    default: return nullptr;
  }
}

// The keypad's keys when they move the cursor (Num Lock off, or on with Shift).
const Cursor* KeypadCursorKey(SDL_Keycode key) {
  static constexpr Cursor kCenterKey{scan::kCenter, scan::kCtrlCenter, 0};
  switch (key) {
    case SDLK_KP_7: return &kHomeKey;
    case SDLK_KP_8: return &kUpKey;
    case SDLK_KP_9: return &kPgUpKey;
    case SDLK_KP_4: return &kLeftKey;
    case SDLK_KP_5: return &kCenterKey;
    case SDLK_KP_6: return &kRightKey;
    case SDLK_KP_1: return &kEndKey;
    case SDLK_KP_2: return &kDownKey;
    case SDLK_KP_3: return &kPgDnKey;
    case SDLK_KP_0: return &kInsKey;
    case SDLK_KP_PERIOD: return &kDelKey;
    default: return nullptr;
  }
}

constexpr Key Extended(uint8_t s) { return Key{0, s}; }

// Alt with a key of the typing area: 0 and the key's scan code (Alt+digits
// and Alt+- and Alt+= have codes of their own).
std::optional<uint8_t> AltScan(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return kLetterScan[key - SDLK_a];
  if (key >= SDLK_1 && key <= SDLK_9) return static_cast<uint8_t>(scan::kAlt1 + (key - SDLK_1));
  switch (key) {
    case SDLK_0: return scan::kAlt1 + 9;
    case SDLK_MINUS: return scan::kAltMinus;
    case SDLK_EQUALS: return scan::kAltEquals;
    case SDLK_LEFTBRACKET: return scan::kAltLeftBracket;
    case SDLK_RIGHTBRACKET: return scan::kAltRightBracket;
    case SDLK_SEMICOLON: return scan::kAltSemicolon;
    case SDLK_QUOTE: return scan::kAltQuote;
    case SDLK_BACKQUOTE: return scan::kAltBackquote;
    case SDLK_BACKSLASH: return scan::kAltBackslash;
    case SDLK_COMMA: return scan::kAltComma;
    case SDLK_PERIOD: return scan::kAltPeriod;
    case SDLK_SLASH: return scan::kAltSlash;
    default: return std::nullopt;
  }
}

// Ctrl with a key of the typing area: the control character it types.
std::optional<Key> CtrlKey(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) {
    return Key{static_cast<uint8_t>(key - SDLK_a + 1), kLetterScan[key - SDLK_a]};
  }
  switch (key) {
    case SDLK_2: return Extended(scan::kCtrl2);
    case SDLK_6: return Key{30, 7};
    case SDLK_MINUS: return Key{31, 12};
    case SDLK_LEFTBRACKET: return Key{27, 26};
    case SDLK_BACKSLASH: return Key{28, 43};
    case SDLK_RIGHTBRACKET: return Key{29, 27};
    default: return std::nullopt;
  }
}

}  // namespace

bool TypesText(uint16_t mod) {
  if (mod & KMOD_MODE) return true;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  if (ctrl && alt) return true;  // AltGr
  return !ctrl && !alt;
}

bool IsFullscreenToggle(SDL_Keycode key, uint16_t mod) {
  return (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (mod & KMOD_ALT) && !(mod & KMOD_CTRL);
}

bool IsScreenshotKey(SDL_Keycode key, uint16_t mod) {
  return key == SDLK_F5 && (mod & KMOD_CTRL) && !(mod & (KMOD_ALT | KMOD_SHIFT));
}

std::optional<Key> KeyFromSdl(SDL_Keycode key, uint16_t mod) {
  const bool shift = (mod & KMOD_SHIFT) != 0;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;

  // Function keys: Alt wins over Ctrl, Ctrl over Shift, as with the BIOS.
  if (key >= SDLK_F1 && key <= SDLK_F10) {
    const uint8_t n = static_cast<uint8_t>(key - SDLK_F1);
    const uint8_t base = alt ? scan::kAltF1 : ctrl ? scan::kCtrlF1 : shift ? scan::kShiftF1 : scan::kF1;
    return Extended(static_cast<uint8_t>(base + n));
  }
  if (key == SDLK_F11 || key == SDLK_F12) {
    const uint8_t n = key == SDLK_F12 ? 1 : 0;
    const uint8_t base = alt ? scan::kAltF11 : ctrl ? scan::kCtrlF11 : shift ? scan::kShiftF11 : scan::kF11;
    return Extended(static_cast<uint8_t>(base + n));
  }

  // The cursor block; Shift does not change what these keys give.
  if (const Cursor* c = CursorKey(key)) return Extended(alt ? c->alt : ctrl ? c->ctrl : c->plain);
  if (const Cursor* c = KeypadCursorKey(key)) {
    const bool num_lock = (mod & KMOD_NUM) != 0;
    if (num_lock != shift) return std::nullopt;  // a digit: it comes as text
    if (alt) return std::nullopt;  // Alt with the keypad is for typing codes
    const uint8_t s = ctrl ? c->ctrl : c->plain;
    if (s == 0) return std::nullopt;
    return Extended(s);
  }

  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      if (alt) return std::nullopt;  // the window's full screen switch
      return Key{static_cast<uint8_t>(ctrl ? 10 : 13), 28};
    case SDLK_ESCAPE:
      return alt ? Extended(scan::kAltEsc) : Key{27, 1};
    case SDLK_BACKSPACE:
      if (alt) return Extended(scan::kAltBackspace);
      return Key{static_cast<uint8_t>(ctrl ? 127 : 8), 14};
    case SDLK_TAB:
      if (alt) return Extended(scan::kAltTab);
      if (ctrl) return Extended(scan::kCtrlTab);
      if (shift) return Extended(scan::kShiftTab);
      return Key{9, 15};
    case SDLK_SPACE:
      // Space types itself; with Ctrl or Alt no text follows, so it comes here.
      if (TypesText(mod)) return std::nullopt;
      return Key{32, 57};
    default:
      break;
  }

  // The typing area: characters come as text, unless Ctrl or Alt alone is held.
  if (TypesText(mod)) return std::nullopt;
  if (alt) {
    if (std::optional<uint8_t> s = AltScan(key)) return Extended(*s);
    return std::nullopt;
  }
  return CtrlKey(key);
}

// ---- The picture in the window ----

namespace {

int PictureHeight(bool aspect) { return aspect ? 480 : kScreenHeight; }

}  // namespace

Rect FitPicture(int w, int h, bool aspect) {
  if (w <= 0 || h <= 0) return {0, 0, 0, 0};
  const int64_t pw = kScreenWidth;
  const int64_t ph = PictureHeight(aspect);
  int64_t rw, rh;
  if (int64_t{w} * ph <= int64_t{h} * pw) {  // as wide as the area: borders above and below
    rw = w;
    rh = std::max<int64_t>(1, (int64_t{w} * ph + pw / 2) / pw);
  } else {  // as tall as the area: borders left and right
    rh = h;
    rw = std::max<int64_t>(1, (int64_t{h} * pw + ph / 2) / ph);
  }
  return {static_cast<int>((w - rw) / 2), static_cast<int>((h - rh) / 2), static_cast<int>(rw), static_cast<int>(rh)};
}

namespace {

bool Valid(const WindowView& v) { return v.window_w > 0 && v.window_h > 0 && v.pixel_w > 0 && v.pixel_h > 0; }

// The middle of a window position in pixels.
double PixelX(const WindowView& v, int wx) { return (wx + 0.5) * v.pixel_w / v.window_w; }
double PixelY(const WindowView& v, int wy) { return (wy + 0.5) * v.pixel_h / v.window_h; }

}  // namespace

Point ScreenFromWindow(const WindowView& view, int wx, int wy) {
  if (!Valid(view)) return {0, 0};
  const Rect r = FitPicture(view.pixel_w, view.pixel_h, view.aspect);
  const double sx = std::floor((PixelX(view, wx) - r.x) * kScreenWidth / r.w);
  const double sy = std::floor((PixelY(view, wy) - r.y) * kScreenHeight / r.h);
  return {static_cast<int>(std::clamp(sx, 0.0, double{kScreenWidth - 1})),
          static_cast<int>(std::clamp(sy, 0.0, double{kScreenHeight - 1}))};
}

Point WindowFromScreen(const WindowView& view, int sx, int sy) {
  if (!Valid(view)) return {0, 0};
  const Rect r = FitPicture(view.pixel_w, view.pixel_h, view.aspect);
  const double px = r.x + (sx + 0.5) * r.w / kScreenWidth;
  const double py = r.y + (sy + 0.5) * r.h / kScreenHeight;
  return {static_cast<int>(std::floor(px * view.window_w / view.pixel_w)),
          static_cast<int>(std::floor(py * view.window_h / view.pixel_h))};
}

bool OverPicture(const WindowView& view, int wx, int wy) {
  if (!Valid(view)) return false;
  const Rect r = FitPicture(view.pixel_w, view.pixel_h, view.aspect);
  const double px = PixelX(view, wx), py = PixelY(view, wy);
  return px >= r.x && px < r.x + r.w && py >= r.y && py < r.y + r.h;
}

Point StartWindowSize(int scale, bool aspect, int usable_w, int usable_h) {
  const int ph = PictureHeight(aspect);
  if (scale > 0) return {kScreenWidth * scale, ph * scale};
  const double room_w = 0.85 * std::max(usable_w, 1);
  const double room_h = 0.85 * std::max(usable_h, 1);
  const double fit = std::min(room_w / kScreenWidth, room_h / ph);
  double s;
  if (fit >= 2) {
    s = std::floor(fit);
  } else if (fit >= 1) {
    s = fit >= 1.5 ? 1.5 : 1;
  } else {
    s = fit;
  }
  return {std::max(1, static_cast<int>(std::lround(kScreenWidth * s))), std::max(1, static_cast<int>(std::lround(ph * s)))};
}

}  // namespace pc
