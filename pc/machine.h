// The PC as the programs see it: adapter, video BIOS, graphics kernel, mouse
// driver, clock, speaker, keyboard, DOS files, DOS memory and text output.
// One machine serves one run of a program; nothing outlives it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pc/adapter.h"
#include "pc/backend.h"
#include "pc/dos_files.h"
#include "pc/graph.h"
#include "pc/keyboard.h"
#include "pc/mouse_driver.h"

namespace pc {

class ReadObserver;

// DOS memory free for a program's heap, in bytes, unless told otherwise:
// what a PC with 640 KiB has left with DOS and a mouse driver loaded.
constexpr size_t kDefaultHeapBytes = 420 * 1024;

struct MachineConfig {
  bool mouse_installed = true;
  // DOS memory free for the program's heap, in bytes.
  size_t heap_bytes = kDefaultHeapBytes;
  // The directory that is "current" for the program's files.
  std::string dir = ".";
  // Read-only folders, in order, where the files that come with the program
  // (driver file, backdrops) are found when the current directory has none.
  std::vector<std::string> data_dirs = {};
  // Time of day when the machine starts, in microseconds after midnight.
  uint64_t clock_origin_us = 0;
  // Where text output goes (standard output unless a test captures it).
  std::string* text_capture = nullptr;
  std::FILE* text_stream = stdout;
  // Takes down what the program reads of the mouse and the keyboard, when set.
  ReadObserver* recorder = nullptr;
};

// Thrown to end the program from anywhere in it; the program's entry returns
// the code. Never escapes RunProgram.
struct ProgramEnd {
  int code;
};

// Timer ticks: 1193182 / 65536 = 18.2065 a second.
uint64_t TickOf(uint64_t now_us);
uint64_t TickStart(uint64_t tick);

class Machine {
 public:
  Machine(Backend& backend, MachineConfig config = {});
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Backend& backend() { return backend_; }
  const MachineConfig& config() const { return config_; }

  // ---- Video BIOS (interrupt 10h) ----
  void SetVideoMode(uint8_t mode);  // 03h text, 10h EGA 640 x 350 x 16
  // Function 1012h: count colour registers from first, three bytes each.
  void SetDacBlock(int first, int count, const uint8_t* rgb);
  uint8_t video_mode() const { return video_mode_; }
  bool graphics_mode() const { return video_mode_ == 0x10; }

  // ---- Ports and video memory ----
  MEROK_HOT_PATH void OutW(uint16_t port, uint16_t value) { adapter.OutW(port, value); }
  uint8_t InB(uint16_t port);  // 3DAh is a poll
  MEROK_HOT_PATH uint8_t ReadVideo(uint16_t offset) { return adapter.ReadMemory(offset); }
  MEROK_HOT_PATH void WriteVideo(uint16_t offset, uint8_t value) { adapter.WriteMemory(offset, value); }

  // ---- Mouse driver (interrupt 33h) ----
  uint16_t MouseReset();                // function 0
  MouseStatus MouseRead();              // function 3, a poll

  // ---- DOS (interrupt 21h) ----
  // Function 2Ch: DH seconds, DL hundredths; changes once per timer tick.
  uint16_t DosTime();
  // Heap blocks of DOS memory: false when the memory is not there.
  bool TakeMemory(size_t bytes);
  void GiveMemory(size_t bytes);
  size_t free_memory() const { return free_memory_; }

  // ---- Speaker ----
  void SpeakerOn(unsigned hz);
  void SpeakerOff();

  // ---- Keyboard (BIOS) ----
  uint8_t ReadKey();   // waits for a key; a poll
  bool KeyPressed();   // a poll

  // ---- Text output ----
  void WriteText(std::string_view text);
  void WriteLine(std::string_view text) { WriteText(text), WriteText("\r\n"); }
  void ClearScreen();

  // Ends the program with this exit code.
  [[noreturn]] void Halt(int code) { throw ProgramEnd{code}; }
  // The user closed the window (or stopped the program from its terminal):
  // it ends at once with code 0.
  [[noreturn]] void Close();

  Adapter adapter;
  MouseDriver mouse;
  Keyboard keyboard;
  DosFiles files;
  Graph graph;

 private:
  Backend& backend_;
  MachineConfig config_;
  uint8_t video_mode_ = 0x03;
  size_t free_memory_;
};

}  // namespace pc
