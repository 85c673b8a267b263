// The keyboard as the BIOS delivers it: a type-ahead buffer of 15 keys, one
// code per read, extended keys as 0 followed by their scan code.
#pragma once

#include <cstdint>
#include <deque>

namespace pc {

// Scan codes of the extended keys that reach programs as 0 and the code.
namespace scan {
constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77;
constexpr uint8_t kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
constexpr uint8_t kF1 = 59;      // F1..F10 are 59..68
constexpr uint8_t kShiftF1 = 84; // Shift+F1..F10: 84..93
constexpr uint8_t kCtrlF1 = 94;  // Ctrl+F1..F10: 94..103
constexpr uint8_t kAltF1 = 104;  // Alt+F1..F10: 104..113
constexpr uint8_t kF11 = 133, kF12 = 134;
constexpr uint8_t kShiftF11 = 135, kShiftF12 = 136;
constexpr uint8_t kCtrlF11 = 137, kCtrlF12 = 138;
constexpr uint8_t kAltF11 = 139, kAltF12 = 140;
}  // namespace scan

// One buffered key: a character code, or 0 with a scan code.
struct Key {
  uint8_t code;
  uint8_t scan;
};

class Keyboard {
 public:
  static constexpr int kBufferSize = 15;

  // False (and the key lost) when the buffer is full, as with the BIOS.
  bool Push(Key key);
  bool Available() const { return pending_scan_ != 0 || !buffer_.empty(); }
  // One code; an extended key gives 0 now and its scan code on the next read.
  uint8_t Read();
  bool Empty() const { return buffer_.empty() && pending_scan_ == 0; }
  // Between the 0 and the scan code of an extended key.
  bool MidKey() const { return pending_scan_ != 0; }
  // The key the next Read starts on (the buffer is not empty).
  Key Next() const { return buffer_.front(); }

 private:
  std::deque<Key> buffer_;
  uint8_t pending_scan_ = 0;
};

}  // namespace pc
