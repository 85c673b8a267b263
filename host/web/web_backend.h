// The browser backend: the program's screen on a page's canvas, the page's
// mouse, keyboard and clock, and a square-wave speaker through Web Audio. The
// page (merok_page.js) queues input and serves the screen, the speaker
// and the files; the program waits for it without spinning.
#pragma once

#include <memory>

#include "pc/backend.h"

namespace pc {

std::unique_ptr<Backend> MakeWebBackend();

}  // namespace pc
