#include "host/sdl/window_speaker.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace pc {

namespace {

// A quarter of full scale is loud enough.
constexpr int16_t kAmplitude = 6000;
constexpr int kRate = 48000;

// Sound output libraries may complain on standard error when there is no
// sound device; a program without sound says nothing about it.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

}  // namespace

void WindowSpeaker::Fill(void* userdata, Uint8* stream, int len) {
  auto* wave = static_cast<Wave*>(userdata);
  auto* out = reinterpret_cast<int16_t*>(stream);
  const int count = len / static_cast<int>(sizeof(int16_t));
  const unsigned hz = wave->hz.load(std::memory_order_relaxed);
  // Pitches near or above half the sample rate would only alias into noise.
  if (hz == 0 || hz >= static_cast<unsigned>(wave->rate / 2)) {
    std::memset(stream, 0, static_cast<size_t>(len));
    return;
  }
  const double step = static_cast<double>(hz) / wave->rate;
  for (int i = 0; i < count; ++i) {
    out[i] = wave->phase < 0.5 ? kAmplitude : static_cast<int16_t>(-kAmplitude);
    wave->phase += step;
    if (wave->phase >= 1) wave->phase -= std::floor(wave->phase);
  }
}

void WindowSpeaker::Open() {
  tried_ = true;
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = Fill;
  want.userdata = &wave_;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    // No device: nothing of the sound system stays behind (its device
    // watching thread would wake the process for nothing).
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  wave_.rate = have.freq > 0 ? have.freq : kRate;
}

void WindowSpeaker::Sound(unsigned hz) {
  if (hz == 0) {
    if (device_ != 0) {
      wave_.hz.store(0, std::memory_order_relaxed);
      SDL_PauseAudioDevice(device_, 1);
    }
    return;
  }
  if (!tried_) Open();
  if (device_ == 0) return;
  wave_.hz.store(hz, std::memory_order_relaxed);
  SDL_PauseAudioDevice(device_, 0);
}

void WindowSpeaker::Close() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device_ = 0;
}

}  // namespace pc
