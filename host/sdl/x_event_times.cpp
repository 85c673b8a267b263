/*
 * On the x11 driver, Filter runs for every event SDL queues. A window-system message resets
 * button_time_, teaches clock_ its X timestamp, and keeps the converted time only when it is a
 * button's; returning 0 then drops the message. The next SDL mouse button event takes that time
 * and clears it. Start and Stop install and remove the filter together with SDL_SYSWMEVENT
 * delivery.
 */
#include "host/sdl/x_event_times.h"

#if MEROK_HAVE_X11
#include <SDL2/SDL_syswm.h>
#endif

namespace pc {

#if MEROK_HAVE_X11
void XEventTimes::Start() {
  if (started_) return;
  const char* driver = SDL_GetCurrentVideoDriver();
  // Other drivers get no filter; started_ stays false, so Stop does nothing.
  if (!driver || SDL_strcmp(driver, "x11") != 0) return;
  SDL_SetEventFilter(&XEventTimes::Filter, this);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  started_ = true;
}

void XEventTimes::Stop() {
  if (!started_) return;
  SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
  SDL_SetEventFilter(nullptr, nullptr);
  started_ = false;
  button_time_.reset();
}

int XEventTimes::Filter(void* self, SDL_Event* e) {
  auto& times = *static_cast<XEventTimes*>(self);
  if (e->type == SDL_SYSWMEVENT) {
    // Reset at every message, so a button time is never carried past another message to a later
    // button event.
    times.button_time_.reset();
    const SDL_SysWMmsg* msg = e->syswm.msg;
    if (!msg || msg->subsystem != SDL_SYSWM_X11) return 0;
    const XEvent& x = msg->msg.x11.event;
    // Every stamped event teaches the clock; the quickest teach it best.
    switch (x.type) {
      case ButtonPress:
      case ButtonRelease:
        times.button_time_ = times.clock_.Arrived(static_cast<uint32_t>(x.xbutton.time), SDL_GetTicks());
        break;
      case MotionNotify:
        times.clock_.Arrived(static_cast<uint32_t>(x.xmotion.time), SDL_GetTicks());
        break;
      case KeyPress:
      case KeyRelease:
        times.clock_.Arrived(static_cast<uint32_t>(x.xkey.time), SDL_GetTicks());
        break;
      default:
        break;
    }
    return 0;
  }
  if ((e->type == SDL_MOUSEBUTTONDOWN || e->type == SDL_MOUSEBUTTONUP) && times.button_time_) {
    e->button.timestamp = *times.button_time_;
    times.button_time_.reset();
  }
  return 1;
}
#else
void XEventTimes::Start() {}
void XEventTimes::Stop() {}
int XEventTimes::Filter(void*, SDL_Event*) { return 1; }
#endif

}  // namespace pc
