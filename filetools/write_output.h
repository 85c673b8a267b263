// An output written through the one writer of pc::DosFiles, its failures
// refused in the words of the way it was written.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>

#include "pc/dos_files.h"

namespace filetools {

// Writes the bytes to `file` (made by CreateReplacement, CreateReplacementAt
// or WriteDescriptor) and closes it; `shown` names it in messages. Throws a
// Failure (bad input) when it could not be made or written. A note, after
// `note_lead`, goes to err when no new file could be made and the old one
// is written in place.
void WriteThrough(pc::DosFile file, const std::string& shown, std::span<const uint8_t> bytes, std::ostream& err,
                  const std::string& note_lead);

}  // namespace filetools
