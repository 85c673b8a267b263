/*
 * Implements the machine's services on top of the backend: calls that are polls (port 3DAh, mouse
 * reads, the DOS clock, key reads) first let the backend Poll, passing the kind of wait and the
 * time up to which nothing changes, then answer from the adapter, mouse driver or keyboard state.
 * TickOf and TickStart convert between backend microseconds and 18.2 Hz timer ticks. Mouse and key
 * reads are also reported to the recorder when one is configured.
 */
#include "pc/machine.h"

#include <unistd.h>

#include "pc/read_observer.h"

namespace pc {

namespace {
// 1193182 Hz / 65536 per tick.
constexpr uint64_t kPitHz = 1193182;
constexpr uint64_t kTickDivisor = 65536;
// Wide enough for any time in microseconds times the timer rate.
__extension__ typedef unsigned __int128 Wide;
}  // namespace

uint64_t TickOf(uint64_t now_us) {
  // The first hundred days in 64 bits: every retrace poll asks.
  if (now_us < (uint64_t{1} << 43)) return now_us * kPitHz / (kTickDivisor * 1000000ull);
  return static_cast<uint64_t>((static_cast<Wide>(now_us) * kPitHz) / (kTickDivisor * 1000000ull));
}

uint64_t TickStart(uint64_t tick) {
  const Wide num = static_cast<Wide>(tick) * kTickDivisor * 1000000ull;
  // Rounds up to the first microsecond whose TickOf is tick: tick 1 starts at 54926, since
  // TickOf(54925) is 0.
  return static_cast<uint64_t>((num + kPitHz - 1) / kPitHz);
}

Machine::Machine(Backend& backend, MachineConfig config)
    : mouse(config.mouse_installed),
      files(config.dir, config.data_dirs),
      graph(*this),
      backend_(backend),
      config_(std::move(config)),
      free_memory_(config_.heap_bytes) {}

void Machine::SetVideoMode(uint8_t mode) {
  video_mode_ = mode;
  adapter.SetMode10h();  // clears video memory and resets the registers
}

void Machine::SetDacBlock(int first, int count, const uint8_t* rgb) {
  for (int i = 0; i < count; ++i) adapter.SetDac(first + i, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
}

uint8_t Machine::InB(uint16_t port) {
  // Every port but the input status port reads as 0xFF.
  if (port != kInputStatusPort) return 0xFF;
  backend_.Poll(*this, PollKind::kRetrace, Adapter::NextRetraceEdge(backend_.Now()));
  return Adapter::InputStatus(backend_.Now());
}

uint16_t Machine::MouseReset() {
  return graphics_mode() ? mouse.Reset(kScreenWidth, kScreenHeight) : mouse.Reset(640, 200);
}

MouseStatus Machine::MouseRead() {
  backend_.Poll(*this, PollKind::kMouse, kNever);
  const MouseStatus s = mouse.Status();
  if (config_.recorder) {
    config_.recorder->MouseRead(s, {mouse.min_x(), mouse.min_y(), mouse.max_x(), mouse.max_y()}, TickOf(backend_.Now()));
  }
  return s;
}

uint16_t Machine::DosTime() {
  uint64_t now = backend_.Now();
  // Lets the backend run until the next tick starts, then reads the time again.
  backend_.Poll(*this, PollKind::kClock, TickStart(TickOf(now) + 1));
  now = backend_.Now();
  // The time of day as DOS keeps it: whole ticks since midnight.
  const uint64_t tick = TickOf(now + config_.clock_origin_us);
  // Tick 19 gives 104 centiseconds: 1 second and 4 hundredths, returned as 0x0104.
  const uint64_t centis = tick * kTickDivisor * 100 / kPitHz;
  const uint64_t seconds = (centis / 100) % 60;
  return static_cast<uint16_t>((seconds << 8) | (centis % 100));
}

bool Machine::TakeMemory(size_t bytes) {
  if (bytes > free_memory_) return false;
  free_memory_ -= bytes;
  return true;
}

void Machine::GiveMemory(size_t bytes) { free_memory_ += bytes; }

void Machine::SpeakerOn(unsigned hz) { backend_.Tone(*this, hz); }
void Machine::SpeakerOff() { backend_.Tone(*this, 0); }

uint8_t Machine::ReadKey() {
  while (!keyboard.Available()) backend_.Poll(*this, PollKind::kKeyboard, kNever);
  // Recorded only on the first byte of a key; the scan-code read of an extended key belongs to the
  // same key.
  if (config_.recorder && !keyboard.MidKey()) config_.recorder->KeyRead(keyboard.Next(), TickOf(backend_.Now()));
  return keyboard.Read();
}

void Machine::Close() {
  if (config_.recorder) config_.recorder->Closed(TickOf(backend_.Now()));
  Halt(0);
}

bool Machine::KeyPressed() {
  backend_.Poll(*this, PollKind::kKeyboard, kNever);
  return keyboard.Available();
}

void Machine::WriteText(std::string_view text) {
  if (config_.text_capture) {
    config_.text_capture->append(text);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), config_.text_stream);
  std::fflush(config_.text_stream);
}

void Machine::ClearScreen() {
  // A terminal is cleared; redirected output is left alone.
  if (config_.text_capture || !isatty(fileno(config_.text_stream))) return;
  WriteText("\x1b[2J\x1b[H");
}

}  // namespace pc
