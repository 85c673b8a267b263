// The PC speaker in the window: a square wave through SDL's audio, opened the
// first time a tone sounds. A machine without a sound device stays silent
// without a word.
#pragma once

#include <SDL2/SDL.h>

#include <atomic>

namespace pc {

class WindowSpeaker {
 public:
  WindowSpeaker() = default;
  WindowSpeaker(const WindowSpeaker&) = delete;
  WindowSpeaker& operator=(const WindowSpeaker&) = delete;
  ~WindowSpeaker() { Close(); }

  // A square wave at hz, or silence for 0.
  void Sound(unsigned hz);
  void Close();

 private:
  // The wave, filled in by the audio thread.
  struct Wave {
    std::atomic<unsigned> hz{0};
    int rate = 0;
    double phase = 0;  // in periods, 0 <= phase < 1; kept across changes of pitch
  };
  static void Fill(void* userdata, Uint8* stream, int len);
  void Open();

  bool tried_ = false;
  SDL_AudioDeviceID device_ = 0;
  Wave wave_;
};

}  // namespace pc
