#pragma once

namespace pc {

// SDL wakes an event loop that waits in SDL_WaitEventTimeout by sending a
// message to the window over a second X connection of its own. A message sent
// just before the window is destroyed fails with BadWindow; the error is read
// only when that connection closes at shut-down, and Xlib's default handler
// then ends the process with exit code 1 after the program itself ended well.
//
// Installs, once per process and before SDL opens its connections (SDL keeps
// the handler it finds and puts it back when it closes them), a handler that
// drops exactly that error (SendEvent, BadWindow) and hands every other X
// error to the handler that was there before. Does nothing where the window
// is not drawn through X.
void IgnoreMessagesToGoneWindows();

}  // namespace pc
