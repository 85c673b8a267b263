// X errors a program in a window survives, and those it does not. Each case
// runs in a process of its own, since Xlib's default handler ends the process.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/sdl/window_backend.h"
#include "pc/machine.h"

// Last: Xlib's macros (None, Bool, Status) would rename what the others use.
#include <X11/Xlib.h>

namespace pc {
namespace {

// The number of a window that was made and is gone again: closing the
// connection that made it destroys it.
Window GoneWindow() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) std::exit(3);
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 8, 8, 0, 0, 0);
  XCloseDisplay(display);
  return window;
}

// Sends a message to `window` over a connection of its own and closes it: an
// error comes back at the close, as it does on SDL's waking connection.
void SendOnAConnectionOfItsOwn(Window window) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) std::exit(3);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  XSendEvent(display, window, False, NoEventMask, &event);
  XCloseDisplay(display);
}

// Opens a program's window, as InitGraph does.
void OpenAWindow(Machine& m) {
  int16_t driver = 0, mode = 0;
  m.graph.InitGraph(driver, mode, "");
  if (driver != kDriverVga) std::exit(4);
}

class WindowXErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under xvfb-run)";
    // The case runs in a fresh process of this program, not in a fork of one
    // that already has SDL's connections and threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    settings_.title = "X ERRORS TEST";
    config_.dir = MEROK_STAGE_DIR;
  }

  WindowSettings settings_;
  MachineConfig config_;
};

TEST_F(WindowXErrors, AMessageToAWindowAlreadyGoneEndsNothingWhileOpenOrAfterClosing) {
  EXPECT_EXIT(
      {
        // While no client is connected the display resets and turns
        // connections away: this one keeps it up once SDL has gone.
        Display* keeper = XOpenDisplay(nullptr);
        if (!keeper) std::exit(3);
        {
          auto backend = MakeWindowBackend(settings_);
          Machine m(*backend, config_);
          OpenAWindow(m);
          SendOnAConnectionOfItsOwn(GoneWindow());
        }
        // The window is closed and SDL's video shut down: the handler SDL
        // put back is read now.
        SendOnAConnectionOfItsOwn(GoneWindow());
        XCloseDisplay(keeper);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(WindowXErrors, AnyOtherXErrorStillEndsTheProgramAsXlibDoes) {
  EXPECT_EXIT(
      {
        auto backend = MakeWindowBackend(settings_);
        Machine m(*backend, config_);
        OpenAWindow(m);
        Display* display = XOpenDisplay(nullptr);
        if (!display) std::exit(3);
        XDestroyWindow(display, GoneWindow());
        XSync(display, False);
        std::exit(0);
      },
      testing::ExitedWithCode(1), "BadWindow");
}

}  // namespace
}  // namespace pc
