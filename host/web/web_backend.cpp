#include "host/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "host/key_table.h"
#include "host/picture.h"
#include "host/polled_backend.h"
#include "host/view.h"
#include "pc/machine.h"

// The page's side: `Module.merok` is the page's host object (merok_page.js),
// handed to the program's module when the page creates it.

// Milliseconds of the page's monotonic clock.
EM_JS(double, merok_web_now_ms, (), { return performance.now(); });

// The next queued input event, or 0 when there is none. nums: the event's
// numbers; time: when it happened, on the page's clock (milliseconds); name
// and text: strings of a key press, cap bytes each.
EM_JS(int, merok_web_next_event, (int32_t* nums, double* time, char* name, char* text, int cap), {
  return Module.merok.nextEvent(function(i, v) { HEAP32[(nums >> 2) + i] = v; },
                                function(t) { HEAPF64[time >> 3] = t; },
                                function(s) { stringToUTF8(s, name, cap); },
                                function(s) { stringToUTF8(s, text, cap); });
});

// Whether input is waiting in the page's queue.
EM_JS(int, merok_web_input_waiting, (), { return Module.merok.inputWaiting() ? 1 : 0; });

// Shows a 640 x 350 RGBA picture.
EM_JS(void, merok_web_present, (const uint8_t* rgba, int bytes), {
  Module.merok.present(HEAPU8.subarray(rgba, rgba + bytes));
});

// Yields to the browser until input comes or ms milliseconds have passed;
// kind is the poll that waits (PollKind), or -1 for a busy program's turn.
EM_ASYNC_JS(void, merok_web_wait, (double ms, int kind), { await Module.merok.wait(ms, kind); });

// Waits for the page's pending writes of saved files.
EM_ASYNC_JS(void, merok_web_settle_files, (), { await Module.merok.settleFiles(); });

// The display opened (with the screen's size and the height a 4:3 monitor
// shows it at) or closed.
EM_JS(void, merok_web_display, (int open, int width, int height, int aspect_height), {
  Module.merok.display(open != 0, width, height, aspect_height);
});
EM_JS(void, merok_web_tone, (int hz), { Module.merok.tone(hz); });
EM_JS(void, merok_web_finish, (int code), { Module.merok.finished(code); });

namespace pc {

namespace {

// A program that never waits still gives the browser its turn this often, so
// the page takes input and shows the picture.
constexpr uint64_t kYieldIntervalUs = 20000;

// What the page queues (merok_page.js uses the same numbers).
enum Event : int {
  kNone = 0,
  kMove = 1,    // x, y, width, height: the pointer over the canvas, in 1/16 CSS pixels
  kDown = 2,    // the same and the button: 0 left, 1 right, 2 middle
  kUp = 3,
  kKey = 4,     // mods (hostmod bits); name and text
  kBlur = 5,    // the page lost the focus
  kClose = 6,   // the page ends the program (a folder opened, the page left)
};

class WebBackend final : public PolledBackend {
 public:
  WebBackend() : start_ms_(merok_web_now_ms()) {
    frame_.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
    rgba_.assign(frame_.size() * 4, 255);
  }

  uint64_t Now() override {
    const double ms = merok_web_now_ms() - start_ms_;
    return ms <= 0 ? 0 : static_cast<uint64_t>(ms * 1000.0);
  }

  bool OpenDisplay(Machine&) override {
    SetShown(true);
    merok_web_display(1, kScreenWidth, kScreenHeight, kAspectHeight);
    return true;
  }

  void CloseDisplay(Machine& m) override {
    if (shown()) Present(m);
    SetShown(false);
    merok_web_display(0, kScreenWidth, kScreenHeight, kAspectHeight);
  }

  void Tone(Machine&, unsigned hz) override { merok_web_tone(static_cast<int>(hz)); }

  void Finish(Machine& m, int exit_code) override {
    if (shown()) Present(m);
    merok_web_tone(0);
    merok_web_settle_files();
    merok_web_finish(exit_code);
  }

 private:
  bool TakeInput(Machine& m) override;
  void Show(Machine& m) override;
  void Wait(Machine& m, PollKind kind, uint64_t wait_us) override;
  void Busy(Machine& m) override;

  // Gives the browser its turn for up to us (kind: the poll that waits, -1
  // for a busy program's turn).
  void Yield(uint64_t us, int kind);
  void MovePointer(Machine& m, const int32_t* nums);
  void Button(Machine& m, int button, bool down, double time_ms);
  uint64_t EventTime(double time_ms);

  double start_ms_;
  std::vector<uint32_t> frame_;
  std::vector<uint8_t> rgba_;
  uint64_t last_yield_us_ = 0;
};

void WebBackend::Busy(Machine& m) {
  // A busy program still lets the page run now and then.
  if (Now() - last_yield_us_ < kYieldIntervalUs) return;
  if (PictureStale(m)) Present(m);
  Yield(0, -1);
  TakeInput(m);
}

void WebBackend::Wait(Machine& m, PollKind kind, uint64_t wait_us) {
  Yield(wait_us, static_cast<int>(kind));
  TakeInput(m);
}

void WebBackend::Yield(uint64_t us, int kind) {
  merok_web_wait(static_cast<double>(us) / 1000.0, kind);
  last_yield_us_ = Now();
}

bool WebBackend::TakeInput(Machine& m) {
  bool any = false;
  int32_t nums[8] = {};
  double time_ms = 0;
  char name[64];
  char text[64];
  for (;;) {
    const int type = merok_web_next_event(nums, &time_ms, name, text, static_cast<int>(sizeof name));
    if (type == kNone) break;
    any = true;
    switch (type) {
      case kMove:
        MovePointer(m, nums);
        break;
      case kDown:
      case kUp:
        MovePointer(m, nums);
        Button(m, nums[4], type == kDown, time_ms);
        break;
      case kKey: {
        const HostPress press{name, static_cast<uint16_t>(nums[0]), text};
        for (const Key& key : KeysOfPress(KeyNames::kBrowser, press)) m.keyboard.Push(key);
        break;
      }
      case kBlur:
        // Buttons let go elsewhere are never reported here.
        FocusLost(m);
        break;
      case kClose:
        m.Close();
      default:
        break;
    }
  }
  return any;
}

void WebBackend::MovePointer(Machine& m, const int32_t* nums) {
  // The canvas is shown at the picture's proportions, so its whole area is
  // the picture.
  const WindowView view{nums[2], nums[3], nums[2], nums[3], true};
  const Point s = ScreenFromWindow(view, nums[0], nums[1]);
  // The driver's limits hold the pointer it draws; the browser cannot move
  // the host's pointer back.
  m.mouse.HostMove(s.x, s.y);
}

void WebBackend::Button(Machine& m, int button, bool down, double time_ms) {
  if (button < 0 || button > 2) return;
  const uint16_t bit = static_cast<uint16_t>(1u << button);
  // Presses come only over the canvas, which is all picture.
  HostButton(m, bit, down, EventTime(time_ms));
}

// The page's events carry their time on the clock that Now() reads.
uint64_t WebBackend::EventTime(double time_ms) {
  const uint64_t now = Now();
  const double us = (time_ms - start_ms_) * 1000.0;
  if (!(us > 0)) return 0;
  return us < static_cast<double>(now) ? static_cast<uint64_t>(us) : now;
}

void WebBackend::Show(Machine& m) {
  RenderScreenInto(m.adapter, frame_.data());
  if (m.graphics_mode() && m.mouse.visible()) {
    DrawPointer(frame_.data(), kScreenWidth, kScreenHeight, m.mouse.x(), m.mouse.y());
  }
  for (size_t i = 0; i < frame_.size(); ++i) {
    const uint32_t c = frame_[i];
    rgba_[i * 4 + 0] = static_cast<uint8_t>(c >> 16);
    rgba_[i * 4 + 1] = static_cast<uint8_t>(c >> 8);
    rgba_[i * 4 + 2] = static_cast<uint8_t>(c);
  }
  merok_web_present(rgba_.data(), static_cast<int>(rgba_.size()));
}

}  // namespace

std::unique_ptr<Backend> MakeWebBackend() { return std::make_unique<WebBackend>(); }

}  // namespace pc
