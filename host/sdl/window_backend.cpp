#include "host/sdl/window_backend.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "host/picture.h"
#include "host/polled_backend.h"
#include "host/sdl/sdl_keys.h"
#include "host/sdl/window_presenter.h"
#include "host/sdl/window_speaker.h"
#include "host/sdl/window_system.h"
#include "host/sdl/x_errors.h"
#include "host/sdl/x_event_times.h"
#include "host/view.h"
#include "pc/cp437.h"
#include "pc/machine.h"

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds. The session bus library that SDL uses for input methods
// keeps a buffer past exit; it is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#define MEROK_SANITIZED 1
#else
#define MEROK_SANITIZED 0
#endif

namespace pc {

namespace {

// Set by Ctrl+C (SIGINT). The next poll ends the program; a second Ctrl+C
// before that ends the process the ordinary way, for a program that no longer
// polls.
volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) {
  if (g_interrupted) {
    std::signal(SIGINT, SIG_DFL);
    std::raise(SIGINT);
    return;
  }
  g_interrupted = 1;
}

// The longest a window manager may take to answer a request for fullscreen
// before it counts as refused.
constexpr uint32_t kFullscreenAnswerMs = 500;

// SDL's drivers that show nothing: a program would wait in front of no one.
bool ShowsNothing(const char* driver) {
  return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
         std::strcmp(driver, "evdev") == 0;
}

// SDL's video through the driver SDL_VIDEODRIVER names, or else through the
// first of SDL's drivers, in SDL's order, that reaches a display: never one
// that shows nothing, which SDL would otherwise fall back to where no display
// answers.
bool StartVideo() {
  const char* named = std::getenv("SDL_VIDEODRIVER");
  if (named && *named) return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* driver = SDL_GetVideoDriver(i);
    if (!driver || ShowsNothing(driver)) continue;
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (started) return true;
  }
  return false;
}

// Whether the system has a graphics device that OpenGL could draw with. Only
// Linux says so cheaply (its DRI device nodes); elsewhere one is assumed.
bool GraphicsDevicePresent() {
#if defined(__linux__)
  std::error_code error;
  return std::filesystem::exists("/dev/dri", error);
#else
  return true;
#endif
}

class WindowBackend final : public PolledBackend {
 public:
  explicit WindowBackend(WindowSettings settings)
      : settings_(std::move(settings)), start_(std::chrono::steady_clock::now()), presenter_(settings_.aspect) {
    g_interrupted = 0;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    have_old_interrupt_ = sigaction(SIGINT, &action, &old_interrupt_) == 0;
  }

  ~WindowBackend() override {
    ShutDown();
    if (have_old_interrupt_) sigaction(SIGINT, &old_interrupt_, nullptr);
  }

  WindowBackend(const WindowBackend&) = delete;
  WindowBackend& operator=(const WindowBackend&) = delete;

  uint64_t Now() override {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count());
  }

  bool OpenDisplay(Machine& m) override;
  void CloseDisplay(Machine& m) override;
  void Tone(Machine& m, unsigned hz) override;
  void Finish(Machine& m, int exit_code) override;

 private:
  bool TakeInput(Machine& m) override;
  void Show(Machine& m) override { presenter_.Present(m); }
  void Wait(Machine& m, PollKind kind, uint64_t wait_us) override;

  bool CreateWindow();
  void ShutDown();
  bool PumpEvents(Machine& m);
  void HandleEvent(Machine& m, const SDL_Event& e);
  void TakePress(Machine& m, std::string_view text);
  void CheckInterrupt(Machine& m);
  void MovePointer(Machine& m, int wx, int wy);
  void Button(Machine& m, const SDL_MouseButtonEvent& e);
  uint64_t EventTime(uint32_t timestamp);
  void ToggleFullscreen();
  bool Fullscreen() const;
  void EnterFullscreen();
  void LeaveFullscreen();
  void AwaitFullscreen(Point before);
  void Cover();
  void Uncover();
  void FollowServerSize();

  WindowSettings settings_;
  std::chrono::steady_clock::time_point start_;
  struct sigaction old_interrupt_ {};
  bool have_old_interrupt_ = false;

  // Video.
  bool video_ = false;
  SDL_Window* window_ = nullptr;
  WindowPresenter presenter_;
  bool cursor_hidden_ = false;
  // Fullscreen asked for at start, done when the window is first shown.
  bool start_fullscreen_ = false;
  // Where the window was before fullscreen. Without a window manager the
  // window itself covers the display.
  SDL_Rect windowed_{0, 0, 0, 0};
  bool covering_ = false;

  // The X server's times of the mouse buttons' events.
  XEventTimes x_times_;

  // Keyboard: a key press waits for the text input that may come right
  // after it; together they decide what the program reads.
  std::optional<SdlPress> press_;

  // The picture as last shown, for MEROK_SHOT.
  Picture last_picture_;

  WindowSpeaker speaker_;
};

bool WindowBackend::CreateWindow() {
  if (!video_) {
    // A tool that sits idle for long stretches lets the screen saver run.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The click that brings the window to the front is a click, as elsewhere.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (MEROK_SANITIZED || !GraphicsDevicePresent()) {
      // Draw in software, with SDL's own renderer (the variables
      // SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION still choose):
      // - without a graphics device, OpenGL would be drawn by the processor
      //   anyway, and loading it costs most of a window's start-up time;
      // - OpenGL drivers unload with memory still held, which the leak
      //   checker reports as ours.
      SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
      SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    }
    IgnoreMessagesToGoneWindows();
    if (!StartVideo()) return false;
    video_ = true;
    x_times_.Start();
  }
  SDL_Rect usable{0, 0, 1024, 768};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  const Point size = StartWindowSize(settings_.scale, settings_.aspect, usable.w, usable.h);
  window_ = SDL_CreateWindow(settings_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (!window_) return false;
  SDL_SetWindowMinimumSize(window_, kScreenWidth / 4, kScreenHeight / 4);
  if (!presenter_.Create(window_)) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  start_fullscreen_ = settings_.fullscreen;
  return true;
}

void WindowBackend::ShutDown() {
  speaker_.Close();
  presenter_.Destroy();
  if (window_) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  if (video_) {
    x_times_.Stop();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    video_ = false;
    if (SDL_WasInit(0) == 0) SDL_Quit();
  }
  SetShown(false);
}

bool WindowBackend::OpenDisplay(Machine&) {
  if (!window_ && !CreateWindow()) return false;
  // Asked before the window is first shown, a window manager shows it
  // fullscreen at once.
  std::optional<Point> before_fullscreen;
  if (start_fullscreen_) {
    start_fullscreen_ = false;
    before_fullscreen = ServerWindowSize(window_);
    EnterFullscreen();
  }
  SDL_ShowWindow(window_);
  if (before_fullscreen && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN)) AwaitFullscreen(*before_fullscreen);
  SDL_RaiseWindow(window_);
  SDL_StartTextInput();
  SetShown(true);
  press_.reset();
  return true;
}

void WindowBackend::CloseDisplay(Machine& m) {
  if (!window_) return;
  if (!settings_.final_shot.empty()) last_picture_ = ScreenAsSeen(m.adapter, m.mouse);
  SDL_StopTextInput();
  SDL_HideWindow(window_);
  if (cursor_hidden_) SDL_ShowCursor(SDL_ENABLE);
  cursor_hidden_ = false;
  SetShown(false);
}

void WindowBackend::Finish(Machine& m, int) {
  if (!settings_.final_shot.empty()) {
    if (shown()) last_picture_ = ScreenAsSeen(m.adapter, m.mouse);
    if (last_picture_.rgb.empty()) last_picture_.rgb.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
    if (!WritePng(settings_.final_shot, last_picture_)) {
      std::fprintf(stderr, "%s: cannot write %s\n", settings_.title.c_str(), settings_.final_shot.c_str());
    }
  }
  ShutDown();
}

void WindowBackend::CheckInterrupt(Machine& m) {
  if (g_interrupted) {
    g_interrupted = 0;
    m.Close();
  }
}

bool WindowBackend::TakeInput(Machine& m) {
  const bool events = PumpEvents(m);
  CheckInterrupt(m);
  return events;
}

void WindowBackend::Wait(Machine& m, PollKind, uint64_t wait_us) {
  if (!video_) {
    std::this_thread::sleep_for(std::chrono::microseconds(wait_us));
    CheckInterrupt(m);
    return;
  }
  // Whole milliseconds, rounded up: waking before the change would only mean
  // another poll and another wait.
  const int ms = static_cast<int>((wait_us + 999) / 1000);
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, ms) == 1) {
    HandleEvent(m, e);
    PumpEvents(m);
  }
  CheckInterrupt(m);
}

bool WindowBackend::PumpEvents(Machine& m) {
  if (!video_) return false;
  bool any = false;
  SDL_Event e;
  while (SDL_PollEvent(&e) == 1) {
    HandleEvent(m, e);
    any = true;
  }
  // SDL queues a press's text with the press: none has come.
  TakePress(m, {});
  return any;
}

void WindowBackend::HandleEvent(Machine& m, const SDL_Event& e) {
  // Text input belongs to the key press right before it.
  if (e.type != SDL_TEXTINPUT) TakePress(m, {});
  switch (e.type) {
    case SDL_QUIT:
      m.Close();
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          m.Close();
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Buttons let go elsewhere are never reported here.
          FocusLost(m);
          break;
        case SDL_WINDOWEVENT_LEAVE:
          if (cursor_hidden_) SDL_ShowCursor(SDL_ENABLE);
          cursor_hidden_ = false;
          break;
        default:
          ShowAgain();  // shown, exposed, resized, restored: draw again
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
      ShowAgain();
      break;
    case SDL_RENDER_DEVICE_RESET:
      presenter_.RenewTextures();
      ShowAgain();
      break;
    case SDL_MOUSEMOTION:
      MovePointer(m, e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      MovePointer(m, e.button.x, e.button.y);
      Button(m, e.button);
      break;
    case SDL_KEYDOWN: {
      const SDL_Keysym& k = e.key.keysym;
      if (IsFullscreenToggle(k.sym, k.mod)) {
        if (!e.key.repeat) ToggleFullscreen();
        break;
      }
      if (IsScreenshotKey(k.sym, k.mod)) {
        if (!e.key.repeat) SaveScreenshot(m, settings_.title);
        break;
      }
      press_ = PressFromSdl(k.sym, k.mod);
      break;
    }
    case SDL_TEXTINPUT:
      if (press_) {
        TakePress(m, e.text.text);
      } else {  // an input method's text, with no key of its own
        for (char c : Cp437FromTyped(e.text.text)) m.keyboard.Push(Key{static_cast<uint8_t>(c), 0});
      }
      break;
    default:
      break;
  }
}

void WindowBackend::TakePress(Machine& m, std::string_view text) {
  if (!press_) return;
  for (const Key& key : KeysOfPress(KeyNames::kSdl, press_->With(text))) m.keyboard.Push(key);
  press_.reset();
}

void WindowBackend::MovePointer(Machine& m, int wx, int wy) {
  const WindowView view = presenter_.View(window_);
  const Point s = ScreenFromWindow(view, wx, wy);
  m.mouse.HostMove(s.x, s.y);
  if (m.mouse.x() != s.x || m.mouse.y() != s.y) {
    // The driver's limits hold the pointer: bring the host's pointer back to it.
    const Point w = WindowFromScreen(view, m.mouse.x(), m.mouse.y());
    if (w.x != wx || w.y != wy) SDL_WarpMouseInWindow(window_, w.x, w.y);
  }
  // The host's pointer is hidden over the picture, where the driver's is drawn.
  const bool over = OverPicture(view, wx, wy);
  if (over != cursor_hidden_) {
    SDL_ShowCursor(over ? SDL_DISABLE : SDL_ENABLE);
    cursor_hidden_ = over;
  }
}

void WindowBackend::Button(Machine& m, const SDL_MouseButtonEvent& e) {
  size_t i;
  switch (e.button) {
    case SDL_BUTTON_LEFT: i = 0; break;
    case SDL_BUTTON_RIGHT: i = 1; break;
    case SDL_BUTTON_MIDDLE: i = 2; break;
    default: return;
  }
  const uint16_t bit = static_cast<uint16_t>(1u << i);
  // A press on the border around the picture is no click of the program's.
  HostButton(m, bit, e.type == SDL_MOUSEBUTTONDOWN, EventTime(e.timestamp),
             OverPicture(presenter_.View(window_), e.x, e.y));
}

uint64_t WindowBackend::EventTime(uint32_t timestamp) {
  // SDL's clock counts whole milliseconds; an event is never later than now.
  const int32_t ago_ms = static_cast<int32_t>(SDL_GetTicks() - timestamp);
  const uint64_t now = Now();
  const uint64_t ago = ago_ms > 0 ? uint64_t{static_cast<uint32_t>(ago_ms)} * 1000 : 0;
  return ago < now ? now - ago : 0;
}

void WindowBackend::ToggleFullscreen() {
  if (!window_) return;
  if (Fullscreen()) {
    LeaveFullscreen();
  } else {
    EnterFullscreen();
  }
  ShowAgain();
}

bool WindowBackend::Fullscreen() const {
  return covering_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

// Fullscreen is the window manager's to give. Without one (a kiosk, a bare
// virtual display) nobody would answer the request: the window covers the
// display itself.
void WindowBackend::EnterFullscreen() {
  SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
  if (!WindowManagerDoesFullscreen(window_)) {
    Cover();
    return;
  }
  const std::optional<Point> before = ServerWindowSize(window_);
  SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (before && (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN)) AwaitFullscreen(*before);
}

void WindowBackend::LeaveFullscreen() {
  if (covering_) {
    Uncover();
  } else {
    SDL_SetWindowFullscreen(window_, 0);
  }
}

// SDL counts the window as fullscreen, at the display's size, as soon as it
// asks. A window manager that does not change the window's size in time
// refused: the window is taken back as it is, where it was (SDL moves a window
// that leaves fullscreen to a place of its own). Events are taken in (and
// left queued) meanwhile: SDL puts the host's pointer back where it last saw
// it when the window leaves fullscreen, and the user may have moved it.
void WindowBackend::AwaitFullscreen(Point before) {
  SDL_Rect display{0, 0, 0, 0};
  SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display);
  const uint64_t until = SDL_GetTicks64() + kFullscreenAnswerMs;
  for (;;) {
    const std::optional<Point> now = ServerWindowSize(window_);
    if (!now) return;
    if (now->x != before.x || now->y != before.y || (now->x == display.w && now->y == display.h)) return;
    if (SDL_GetTicks64() >= until) break;
    SDL_Delay(10);
    SDL_PumpEvents();
  }
  SDL_SetWindowFullscreen(window_, 0);
  SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  FollowServerSize();
}

void WindowBackend::Cover() {
  SDL_Rect display{0, 0, 0, 0};
  if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) != 0) return;
  SDL_SetWindowPosition(window_, display.x, display.y);
  SDL_SetWindowSize(window_, display.w, display.h);
  SDL_RaiseWindow(window_);
  covering_ = true;
  FollowServerSize();
}

void WindowBackend::Uncover() {
  SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
  SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  covering_ = false;
  FollowServerSize();
}

// SDL takes a size it asked for as the window's until the server reports
// another; one that nobody carried out is replaced by the size the window has.
void WindowBackend::FollowServerSize() {
  if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) return;
  const std::optional<Point> server = ServerWindowSize(window_);
  if (!server) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w != server->x || h != server->y) SDL_SetWindowSize(window_, server->x, server->y);
}

void WindowBackend::Tone(Machine&, unsigned hz) {
  if (!settings_.mute) speaker_.Sound(hz);
}

}  // namespace

std::unique_ptr<Backend> MakeWindowBackend(const WindowSettings& settings) {
  return std::make_unique<WindowBackend>(settings);
}

}  // namespace pc
