// The backdrop picture: the full-screen picture a program paints from its
// .ppp file at start-up (the format: formats/backdrop.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/backdrop.h"
#include "kit/kit.h"

namespace kit {

// The loader reads the file in blocks of this many bytes.
constexpr size_t kBackdropBlockBytes = 8048;

// Paints the picture file `name` (current directory by the DOS file rules,
// else the host's data folders: DosFiles::OpenData) with
// PutPixelDirect and fills k.palette from its trailer when the marker is 12;
// the adapter's colours are not touched. Ends the program with exit code 2,
// silently, when the file cannot be opened for reading and writing.
//
// Outside the format: a run that would pass column 639 paints nothing beyond
// it, and that row never ends (the rest of the data paints nothing); a file
// shorter than the 769-byte trailer is painted but leaves k.palette alone.
void LoadBackdrop(Kit& k, const char* name);

}  // namespace kit
