/*
 * Asks X directly, through the Display and Window that SDL_GetWindowWMInfo reports, for what SDL
 * does not pass on. XWindowFor is the gate for both public functions. When the window is null or
 * not drawn through X, ServerWindowSize gives none and WindowManagerDoesFullscreen answers true.
 * RootProperty reads lists of 32-bit items from the root window for the window-manager check.
 * Built without X11, both functions give those same answers.
 */
#include "host/sdl/window_system.h"

#if MEROK_HAVE_X11
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>
#endif

namespace pc {

#if MEROK_HAVE_X11
namespace {

struct XWindowOf {
  Display* display = nullptr;
  Window window = 0;
};

std::optional<XWindowOf> XWindowFor(SDL_Window* window) {
  if (!window) return std::nullopt;
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo needs the compiled SDL version in info.version and fails without it.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  return XWindowOf{info.info.x11.display, info.info.x11.window};
}

// A property of the root window made of 32-bit items (atoms, windows) of the
// given type, or of any type for AnyPropertyType.
std::vector<unsigned long> RootProperty(Display* display, Window root, const char* name, Atom type) {
  std::vector<unsigned long> items;
  // With only_if_exists set, an atom no client ever made gives None, so a property that cannot
  // exist reads as an empty list without creating the atom.
  const Atom property = XInternAtom(display, name, True);
  if (property == None) return items;
  Atom actual_type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Up to 4096 32-bit units, without deleting the property; a format or type other than the one
  // asked for gives an empty list.
  if (XGetWindowProperty(display, root, property, 0, 4096, False, type, &actual_type, &format, &count, &after,
                         &data) == Success &&
      data && (type == AnyPropertyType || actual_type == type) && format == 32) {
    // Xlib hands format-32 data back as an array of C long, so unsigned long is the right element
    // width on 64-bit systems too.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    items.assign(values, values + count);
  }
  if (data) XFree(data);
  return items;
}

}  // namespace

std::optional<Point> ServerWindowSize(SDL_Window* window) {
  const std::optional<XWindowOf> x = XWindowFor(window);
  if (!x) return std::nullopt;
  // A round trip: every request sent before it has been carried out.
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(x->display, x->window, &attributes)) return std::nullopt;
  return Point{attributes.width, attributes.height};
}

bool WindowManagerDoesFullscreen(SDL_Window* window) {
  const std::optional<XWindowOf> x = XWindowFor(window);
  if (!x) return true;
  const Window root = DefaultRootWindow(x->display);
  // No window manager has named itself, so no fullscreen request would be answered.
  if (RootProperty(x->display, root, "_NET_SUPPORTING_WM_CHECK", AnyPropertyType).empty()) return false;
  const Atom fullscreen = XInternAtom(x->display, "_NET_WM_STATE_FULLSCREEN", True);
  if (fullscreen == None) return false;
  const std::vector<unsigned long> supported = RootProperty(x->display, root, "_NET_SUPPORTED", XA_ATOM);
  return std::find(supported.begin(), supported.end(), fullscreen) != supported.end();
}
#else
std::optional<Point> ServerWindowSize(SDL_Window*) { return std::nullopt; }
bool WindowManagerDoesFullscreen(SDL_Window*) { return true; }
#endif

}  // namespace pc
