// The message boxes of a program under the soak: what each shows, and where
// its buttons lie.
#pragma once

namespace soak {

// One of the program's message boxes: the text and buttons it shows.
struct BoxSpec {
  const char* name;
  const char* text;
  const char* buttons;
};
int LineCount(const BoxSpec& box);
int LabelCount(const BoxSpec& box);
// The button under pointer column x (held to the button row).
int ButtonUnder(const BoxSpec& box, int x);

}  // namespace soak
