/*
 * Writes a whole output and closes it, throwing a bad-input Failure when the file could not be
 * made or written. A file that could not be made is refused either as read-only or with its
 * reason. One written in place first gets a note to err, and a failed close is worded by the way
 * the file was written.
 */
#include "filetools/write_output.h"

#include <ostream>

#include "filetools/failure.h"

namespace filetools {

void WriteThrough(pc::DosFile file, const std::string& shown, std::span<const uint8_t> bytes, std::ostream& err,
                  const std::string& note_lead) {
  if (!file.ok()) {
    if (file.reason() == "read-only") BadInput(shown + " is read-only; nothing written");
    BadInput("cannot create " + shown + ": " + file.reason() + "; nothing written");
  }
  if (file.way() == pc::WriteWay::kInPlace) {
    err << note_lead << "no new file can be made beside " << shown << "; it is emptied and written in place\n";
  }
  file.Write(bytes.data(), bytes.size());
  if (file.Close()) return;
  switch (file.way()) {
    case pc::WriteWay::kReplace:
      BadInput("cannot write " + shown + ": " + file.reason() + "; it stays as it was before");
    case pc::WriteWay::kInPlace:
      BadInput("cannot write " + shown + ": " + file.reason() + "; written in place, it may be cut short");
    default:
      BadInput("cannot write " + shown + ": " + file.reason());
  }
}

}  // namespace filetools
