#include "host/sdl/x_errors.h"

#if MEROK_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <mutex>
#endif

namespace pc {

#if MEROK_HAVE_X11
namespace {

// Xlib's handler is one per process, so the one before ours is too.
XErrorHandler g_previous = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
  // A message to a window that is gone has no one left to read it.
  if (error->request_code == X_SendEvent && error->error_code == BadWindow) return 0;
  return g_previous ? g_previous(display, error) : 0;
}

}  // namespace

void IgnoreMessagesToGoneWindows() {
  static std::once_flag once;
  std::call_once(once, [] { g_previous = XSetErrorHandler(OnXError); });
}
#else
void IgnoreMessagesToGoneWindows() {}
#endif

}  // namespace pc
