// The window backend on a real display (Xvfb in CI), and without one.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "host/picture.h"
#include "host/sdl/window_backend.h"
#include "host/sdl/window_system.h"
#include "pc/machine.h"
#include "tests/support/harness.h"

namespace pc {
namespace {

using testing_support::EndCode;

constexpr char kTitle[] = "WINDOW TEST";

// Changes a variable for one test and puts it back afterwards.
WindowSettings TestSettings() {
  WindowSettings settings;
  settings.title = kTitle;
  return settings;
}

class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A display number that no server holds.
std::string UnservedDisplay() {
  for (int n = 90;; ++n) {
    const std::string number = std::to_string(n);
    const bool held = std::filesystem::exists("/tmp/.X11-unix/X" + number) ||
                      std::filesystem::exists("/tmp/.X" + number + "-lock");
    if (!held) return ":" + number;
  }
}

// The graphics start only where something can be seen: without a display
// that answers, SDL's invisible drivers are not fallen back to (the program
// would wait in front of no one); named in SDL_VIDEODRIVER, they are used.
TEST(WindowBackendWithoutDisplay, GraphicsStartOnlyWhereSeenOrWhereTheDriverIsNamed) {
  const std::string unserved = UnservedDisplay();
  struct Case {
    const char* what;
    const char* display;  // null: not set
    const char* driver;
    bool starts;
  };
  const Case cases[] = {
      {"no DISPLAY", nullptr, nullptr, false},
      {"a DISPLAY nobody answers", unserved.c_str(), nullptr, false},
      {"an empty SDL_VIDEODRIVER", unserved.c_str(), "", false},
      {"the X driver named, no DISPLAY", nullptr, "x11", false},
      {"the offscreen driver named", nullptr, "offscreen", true},
      {"the dummy driver named", nullptr, "dummy", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedVariable display("DISPLAY", c.display);
    ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
    ScopedVariable driver_name("SDL_VIDEODRIVER", c.driver);
    auto backend = MakeWindowBackend(TestSettings());
    MachineConfig config;
    config.dir = MEROK_STAGE_DIR;
    Machine m(*backend, config);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    int16_t driver = 0, mode = 0;
    m.graph.InitGraph(driver, mode, "");
    EXPECT_EQ(driver, c.starts ? kDriverVga : kGrNotDetected);
    EXPECT_EQ(m.graph.GraphResult(), c.starts ? kGrOk : kGrNotDetected);
    EXPECT_EQ(m.graph.active(), c.starts);
    if (c.starts) {
      const char* current = SDL_GetCurrentVideoDriver();
      EXPECT_STREQ(current ? current : "", c.driver);
      // The screen is shown and polled like any other.
      m.graph.SetFillStyle(kSolidFill, 4);
      m.graph.Bar(0, 0, 100, 100);
      backend->Poll(m, PollKind::kClock, backend->Now() + 1000);
      m.graph.CloseGraph();
    }
  }
}

TEST(WindowBackendWithoutDisplay, CtrlCEndsTheProgramAtTheNextPollWithCodeZero) {
  auto backend = MakeWindowBackend(TestSettings());
  Machine m(*backend);
  EXPECT_EQ(EndCode([&] { m.KeyPressed(); }), -1);
  std::raise(SIGINT);
  EXPECT_EQ(EndCode([&] { m.KeyPressed(); }), 0);
  // Once ended, the interrupt is spent.
  EXPECT_EQ(EndCode([&] { m.DosTime(); }), -1);
}

class WindowBackendOnDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under xvfb-run)";
    WindowSettings settings = TestSettings();
    settings.scale = 1;
    settings.aspect = false;  // 640 x 350 window positions are screen pixels
    backend_ = MakeWindowBackend(settings);
    MachineConfig config;
    // A directory of the test's own: screenshots are written there.
    char pattern[] = "/tmp/merok-window-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::filesystem::copy_file(std::string(MEROK_STAGE_DIR) + "/EGAVGA.BGI", dir_ + "/EGAVGA.BGI");
    config.dir = dir_;
    m_ = std::make_unique<Machine>(*backend_, config);
    int16_t driver = 0, mode = 0;
    m_->graph.InitGraph(driver, mode, "");
    ASSERT_EQ(driver, kDriverVga);
    window_ = FindWindow();
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(m_->MouseReset(), 0xFFFF);
    m_->mouse.Show();
    // Take the window system's greetings to the new window.
    for (int i = 0; i < 5; ++i) Poll(PollKind::kClock, backend_->Now() + 20000);
  }

  static SDL_Window* FindWindow() {
    for (Uint32 id = 1; id < 64; ++id) {
      SDL_Window* w = SDL_GetWindowFromID(id);
      if (w && std::strcmp(SDL_GetWindowTitle(w), kTitle) == 0) return w;
    }
    return nullptr;
  }

  void Poll(PollKind kind, uint64_t next_change) { backend_->Poll(*m_, kind, next_change); }

  // The program does something other than polling, long enough that input
  // made meanwhile cannot be taken for input made during a poll.
  static void Busy() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

  void PushMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(window_);
    e.motion.x = x;
    e.motion.y = y;
    Push(e);
  }

  void PushButton(bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(window_);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    Push(e);
  }

  void PushKey(SDL_Keycode key, uint16_t mod, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(window_);
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    Push(e);
  }

  void PushText(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = SDL_GetWindowID(window_);
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    Push(e);
  }

  // Every code the keyboard holds now.
  std::string Typed() {
    std::string codes;
    while (m_->KeyPressed()) codes += static_cast<char>(m_->ReadKey());
    return codes;
  }

  void TearDown() override {
    m_.reset();
    backend_.reset();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  std::string dir_;
  std::unique_ptr<Backend> backend_;
  std::unique_ptr<Machine> m_;
  SDL_Window* window_ = nullptr;
};

TEST_F(WindowBackendOnDisplay, OpensAWindowOfTheScreensSizeTitledWithTheProgram) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 350);
  EXPECT_TRUE(SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN);
  EXPECT_TRUE(SDL_GetWindowFlags(window_) & SDL_WINDOW_RESIZABLE);
  m_->graph.CloseGraph();
  EXPECT_TRUE(SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN);
}

TEST_F(WindowBackendOnDisplay, AnIdlePollSleepsUntilTheValueChanges) {
  m_->graph.SetFillStyle(kSolidFill, 4);
  m_->graph.Bar(10, 10, 200, 100);
  Poll(PollKind::kClock, backend_->Now() + 20000);  // shows the change
  // A poll that did not sleep would come round thousands of times; one that
  // sleeps wakes at the change (or for a stray window event).
  const uint64_t change = backend_->Now() + 100000;
  int polls = 0;
  while (backend_->Now() < change) {
    Poll(PollKind::kClock, change);
    ++polls;
  }
  EXPECT_LE(polls, 10);
  // Waiting for nothing in particular still comes back.
  Poll(PollKind::kMouse, kNever);
  Poll(PollKind::kMouse, kNever);
}

// A program that waits for the clock while it watches the mouse polls both in
// turn; the mouse poll must not sleep past the clock's next tick, or the
// program would see the time jump by several ticks at once.
TEST_F(WindowBackendOnDisplay, PollingMouseAndClockInTurnSeesEveryTick) {
  const auto hundredths = [](uint16_t t) { return (t >> 8) * 100 + (t & 0xFF); };
  int last = hundredths(m_->DosTime());
  int changes = 0, single_steps = 0;
  while (changes < 12) {
    m_->MouseRead();
    const int now = hundredths(m_->DosTime());
    if (now == last) continue;
    const int step = (now - last + 6000) % 6000;
    if (step <= 6) ++single_steps;  // one tick is 5.49 hundredths
    last = now;
    ++changes;
  }
  EXPECT_GE(single_steps, 10);
}

TEST_F(WindowBackendOnDisplay, PointerMovesAndClicksReachTheDriver) {
  PushMotion(100, 50);
  MouseStatus s = m_->MouseRead();
  EXPECT_EQ(s.x, 100);
  EXPECT_EQ(s.y, 50);
  EXPECT_EQ(s.buttons, 0);

  // Pressed and let go between two reads: the program still sees the press once.
  PushButton(true, 120, 60);
  PushButton(false, 120, 60);
  s = m_->MouseRead();
  EXPECT_EQ(s.buttons, kLeftButton);
  EXPECT_EQ(s.x, 120);
  EXPECT_EQ(s.y, 60);
  EXPECT_EQ(m_->MouseRead().buttons, 0);

  // Pressed, read, let go: no second press appears.
  PushButton(true, 120, 60);
  EXPECT_EQ(m_->MouseRead().buttons, kLeftButton);
  EXPECT_EQ(m_->MouseRead().buttons, kLeftButton);
  PushButton(false, 120, 60);
  EXPECT_EQ(m_->MouseRead().buttons, 0);
  EXPECT_EQ(m_->MouseRead().buttons, 0);

  // Pressed and let go while the program waits for the clock or reads the
  // keyboard: the program was not reading the mouse, so it never sees it.
  m_->DosTime();
  Busy();
  PushButton(true, 120, 60);
  PushButton(false, 120, 60);
  m_->DosTime();
  EXPECT_EQ(m_->MouseRead().buttons, 0);
  m_->KeyPressed();
  Busy();
  PushButton(true, 120, 60);
  PushButton(false, 120, 60);
  m_->KeyPressed();
  EXPECT_EQ(m_->MouseRead().buttons, 0);

  // Pressed during the wait and still held when it ends: seen by the first read.
  m_->DosTime();
  Busy();
  PushButton(true, 120, 60);
  m_->DosTime();
  EXPECT_EQ(m_->MouseRead().buttons, kLeftButton);
  PushButton(false, 120, 60);
  EXPECT_EQ(m_->MouseRead().buttons, 0);
}

// The events of a click made while the program was busy between two reads
// (writing a file, drawing) come in only at the next read; their time tells
// that the program was not reading the mouse.
TEST_F(WindowBackendOnDisplay, AClickMadeWhileTheProgramWasBusyIsLost) {
  EXPECT_EQ(m_->MouseRead().buttons, 0);
  Busy();
  PushButton(true, 120, 60);
  PushButton(false, 120, 60);
  Busy();
  EXPECT_EQ(m_->MouseRead().buttons, 0);
  EXPECT_EQ(m_->MouseRead().buttons, 0);

  // Held down until the read, the button shows, as the PC reports it.
  Busy();
  PushButton(true, 120, 60);
  Busy();
  EXPECT_EQ(m_->MouseRead().buttons, kLeftButton);
  PushButton(false, 120, 60);
  EXPECT_EQ(m_->MouseRead().buttons, 0);
}

TEST_F(WindowBackendOnDisplay, AClickOnTheBorderAroundThePictureIsNoClick) {
  // Taller than the picture: a border of 50 above it and 50 below.
  SDL_SetWindowSize(window_, 640, 450);
  int w = 0, h = 0;
  for (int i = 0; i < 100 && h != 450; ++i) {
    Poll(PollKind::kClock, backend_->Now() + 10000);
    SDL_GetWindowSize(window_, &w, &h);
  }
  ASSERT_EQ(h, 450);

  // Below the picture: the pointer stays at its bottom edge, but neither a
  // quick click nor a held button is the program's.
  PushButton(true, 300, 430);
  PushButton(false, 300, 430);
  MouseStatus s = m_->MouseRead();
  EXPECT_EQ(s.buttons, 0);
  EXPECT_EQ(s.x, 300);
  EXPECT_EQ(s.y, 349);
  PushButton(true, 300, 430);
  EXPECT_EQ(m_->MouseRead().buttons, 0);
  PushMotion(300, 200);  // held on into the picture
  EXPECT_EQ(m_->MouseRead().buttons, 0);
  PushButton(false, 300, 200);
  EXPECT_EQ(m_->MouseRead().buttons, 0);
  EXPECT_EQ(m_->MouseRead().buttons, 0);

  // Over the picture, the same click counts.
  PushButton(true, 300, 200);
  PushButton(false, 300, 200);
  s = m_->MouseRead();
  EXPECT_EQ(s.buttons, kLeftButton);
  EXPECT_EQ(s.y, 150);
}

TEST_F(WindowBackendOnDisplay, AConfinedPointerBringsTheHostPointerBack) {
  m_->mouse.SetHorizontalLimits(0, 50);
  PushMotion(100, 40);
  MouseStatus s = m_->MouseRead();
  EXPECT_EQ(s.x, 50);
  EXPECT_EQ(s.y, 40);
  // The host's pointer was moved to the driver's; the window system reports it.
  int x = -1, y = -1;
  for (int i = 0; i < 100 && (x != 50 || y != 40); ++i) {
    m_->MouseRead();
    SDL_GetMouseState(&x, &y);
  }
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 40);
  EXPECT_EQ(m_->MouseRead().x, 50);
}

TEST_F(WindowBackendOnDisplay, KeysAndTextReachTheKeyboardOnce) {
  PushKey(SDLK_F1, KMOD_NONE);
  EXPECT_EQ(Typed(), std::string("\0\x3b", 2));

  // A key that types text comes once, through the text.
  PushKey(SDLK_a, KMOD_NONE);
  PushText("a");
  EXPECT_EQ(Typed(), "a");

  // Characters beyond ASCII in code page 437; others are dropped.
  PushText("é€ü");
  EXPECT_EQ(Typed(), "\x82\x81");

  // A key with a code of its own: its text, if any, does not come again.
  PushKey(SDLK_a, KMOD_LCTRL);
  PushText("a");
  EXPECT_EQ(Typed(), "\x01");
  // Ctrl with a key the BIOS gives nothing for: nothing at all.
  PushKey(SDLK_1, KMOD_LCTRL);
  PushText("1");
  EXPECT_EQ(Typed(), "");
  // Alt+X as the BIOS gives it.
  PushKey(SDLK_x, KMOD_LALT);
  PushText("x");
  EXPECT_EQ(Typed(), std::string("\0\x2d", 2));
  // AltGr types text.
  PushKey(SDLK_q, KMOD_MODE);
  PushText("@");
  EXPECT_EQ(Typed(), "@");

  // Sixteen keys in a row: the BIOS buffer holds fifteen.
  for (int i = 0; i < 16; ++i) PushKey(SDLK_RETURN, KMOD_NONE);
  EXPECT_EQ(Typed(), std::string(15, '\r'));
}

// Fullscreen by a window manager or, on a display without one (as in CI),
// by the window covering the display; either way the sizes SDL draws at are
// the window's as the server has it, and Alt+Enter again gives back the
// window as it was.
TEST_F(WindowBackendOnDisplay, AltEnterSwitchesFullScreenOncePerPressAndBack) {
  SDL_Rect display{};
  ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
  ASSERT_TRUE(display.w > 640 || display.h > 350) << "a display as small as the window";
  int x0 = 0, y0 = 0;
  SDL_GetWindowPosition(window_, &x0, &y0);
  // The window's size as SDL, its renderer and (where it tells) the display
  // server have it; "640x350" when all three agree on that.
  const auto size = [&] {
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GetRendererOutputSize(SDL_GetRenderer(window_), &pw, &ph);
    const Point server = ServerWindowSize(window_).value_or(Point{w, h});
    const auto text = [](int a, int b) { return std::to_string(a) + "x" + std::to_string(b); };
    if (pw == w && ph == h && server.x == w && server.y == h) return text(w, h);
    return text(w, h) + ", drawn at " + text(pw, ph) + ", on the server " + text(server.x, server.y);
  };
  // Until the window system's answer has come in.
  const auto settled = [&](const std::string& want) {
    for (int i = 0; i < 100 && size() != want; ++i) Poll(PollKind::kClock, backend_->Now() + 10000);
    return size();
  };
  const std::string whole = std::to_string(display.w) + "x" + std::to_string(display.h);
  ASSERT_EQ(size(), "640x350");

  PushKey(SDLK_RETURN, KMOD_LALT);
  PushKey(SDLK_RETURN, KMOD_LALT, true);
  PushKey(SDLK_RETURN, KMOD_LALT, true);
  EXPECT_FALSE(m_->KeyPressed());
  EXPECT_EQ(settled(whole), whole);

  PushKey(SDLK_RETURN, KMOD_LALT);
  EXPECT_FALSE(m_->KeyPressed());
  EXPECT_EQ(settled("640x350"), "640x350");
  int x = 0, y = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  EXPECT_EQ(x, x0);
  EXPECT_EQ(y, y0);
}

TEST_F(WindowBackendOnDisplay, ClosingTheWindowEndsTheProgramWithCodeZero) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(window_);
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  Push(e);
  EXPECT_EQ(EndCode([&] { m_->MouseRead(); }), 0);

  // The end above left the poll in the middle of SDL's event queue, behind
  // SDL's own marker for the end of one round of polling: the next round may
  // stop at that marker, so the quit comes at the round after.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  EXPECT_EQ(EndCode([&] {
              for (int i = 0; i < 3; ++i) m_->DosTime();
            }),
            0);
}

TEST_F(WindowBackendOnDisplay, TheSpeakerPlaysOrStaysSilentWithoutAWord) {
  testing::internal::CaptureStderr();
  backend_->Tone(*m_, 440);
  Poll(PollKind::kClock, backend_->Now() + 50000);
  backend_->Tone(*m_, 880);
  backend_->Tone(*m_, 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(WindowBackendOnDisplay, CtrlF5SavesTheScreenAsShownAndNeverReachesTheProgram) {
  m_->graph.SetFillStyle(kSolidFill, 4);
  m_->graph.Bar(0, 0, 639, 174);
  PushKey(SDLK_F5, KMOD_LCTRL);
  PushKey(SDLK_F5, KMOD_LCTRL, true);  // a held key saves once
  EXPECT_EQ(Typed(), "");
  PushKey(SDLK_F5, KMOD_LCTRL);
  Typed();
  const std::string first = dir_ + "/WINDOW TEST001.png";
  const std::string second = dir_ + "/WINDOW TEST002.png";
  ASSERT_TRUE(std::filesystem::exists(first));
  EXPECT_TRUE(std::filesystem::exists(second));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/WINDOW TEST003.png"));
  auto shot = ReadPng(first);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width, 640);
  EXPECT_EQ(shot->height, 480);  // 4:3 whatever the window
  // Red top half in the standard colours, and no pointer drawn over it.
  EXPECT_EQ(shot->rgb[static_cast<size_t>(120 * 640 + 320)], 0xAA0000u);
  EXPECT_EQ(shot->rgb[static_cast<size_t>(400 * 640 + 320)], 0x000000u);
  const int px = m_->mouse.x(), py = m_->mouse.y() * 480 / 350;
  EXPECT_EQ(shot->rgb[static_cast<size_t>((py + 2) * 640 + px + 1)], py < 240 ? 0xAA0000u : 0x000000u);
}

}  // namespace
}  // namespace pc
