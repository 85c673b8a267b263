/*
 * Queues keys up to a fixed limit and hands them out one byte per Read, splitting an extended key
 * into 0 and its scan code.
 */
#include "pc/keyboard.h"

namespace pc {

bool Keyboard::Push(Key key) {
  if (static_cast<int>(buffer_.size()) >= kBufferSize) return false;
  buffer_.push_back(key);
  return true;
}

uint8_t Keyboard::Read() {
  if (pending_scan_ != 0) {
    uint8_t s = pending_scan_;
    pending_scan_ = 0;
    return s;
  }
  if (buffer_.empty()) return 0;
  Key k = buffer_.front();
  buffer_.pop_front();
  if (k.code == 0) pending_scan_ = k.scan;
  return k.code;
}

}  // namespace pc
