#include "pc/host_buttons.h"

namespace pc {

void HostButtons::Press(uint16_t bits) {
  held_ |= bits;
  if (reading_) {
    unseen_ |= bits;
  } else {
    unseen_ &= static_cast<uint16_t>(~bits);
  }
}

uint16_t HostButtons::Release(uint16_t bits) {
  bits &= held_;
  held_ &= static_cast<uint16_t>(~bits);
  const uint16_t click = bits & unseen_;
  unseen_ &= static_cast<uint16_t>(~bits);
  return click;
}

void HostButtons::LetGoAll() {
  held_ = 0;
  unseen_ = 0;
}

}  // namespace pc
