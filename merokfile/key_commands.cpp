// keys show, keys set, keys clear and keys load.
#include <functional>
#include <ostream>

#include "filetools/failure.h"
#include "filetools/read_input.h"
#include "merokfile/commands.h"
#include "merokfile/key_table.h"
#include "merokfile/key_text.h"
#include "merokfile/shell_files.h"

namespace merokfile {

namespace {

// 1 MiB caps, for the key file itself and for a text to load.
constexpr size_t kMaxKeyFile = 1 << 20;
constexpr size_t kMaxKeyText = 1 << 20;

// The table in the file; nullopt when there is none. Throws a Failure when
// the file is no key file.
std::optional<KeyTable> ReadKeyTable(const ShellPath& path, const char* consequence) {
  // An absent file gives nullopt; a present one that does not parse is a BadInput failure with the
  // consequence appended, so show, which passes "", reports the parser's message alone.
  const auto bytes = ReadShellFile(path, kMaxKeyFile);
  if (!bytes) return std::nullopt;
  KeyTableRead read = ParseKeyTable(*bytes);
  if (!read.table) filetools::BadInput(path.Shown() + ": " + read.error + consequence);
  return std::move(read.table);
}

int KeyIndex(const std::string& name) {
  const auto key = KeyNumber(name);
  // KeyNumber's result is 0-based, so "F1" gives index 0.
  if (!key) filetools::BadUsage("there is no key " + name + "; the keys are F1 to F12");
  return *key;
}

// The note for bytes after the table that a write of the table drops.
void NoteDroppedTrailing(const ShellPath& path, const KeyTable& table, std::ostream& err) {
  // A table without bytes after it gets no note at all.
  if (table.trailing.empty()) return;
  err << "note: the " << table.trailing.size() << " bytes after the table in " << path.Shown()
      << " are dropped (the shell ignores them)\n";
}

// Changes one key of the table in the file (a fresh table when there is
// none) and writes it back.
void ChangeKey(const std::string& file, const std::function<void(KeyTable&)>& change, std::ostream& err) {
  const ShellPath path = ShellPath::Of(file);
  CheckWritable(path);
  KeyTable table;
  // A file that exists but does not parse stops here with "; nothing written" instead of being
  // replaced by a fresh table.
  if (auto existing = ReadKeyTable(path, "; nothing written")) table = std::move(*existing);
  NoteDroppedTrailing(path, table, err);
  // SerializeKeyTable writes nothing after the flags in any case; the note above has already said
  // so.
  table.trailing.clear();
  change(table);
  WriteShellFile(path, SerializeKeyTable(table), err);
}

}  // namespace

void KeysShow(const KeysShowOptions& options, std::ostream& out, std::ostream& err) {
  const ShellPath path = ShellPath::Of(options.file);
  const auto table = ReadKeyTable(path, "");
  if (!table) filetools::Missing(path.Shown());
  // The JSON form skips the note about trailing bytes, so out holds only the JSON.
  if (options.json) {
    out << FormatKeyJson(*table);
    return;
  }
  if (!table->trailing.empty()) {
    err << "note: " << path.Shown() << " has " << table->trailing.size() << " bytes after the table; ignored\n";
  }
  out << FormatKeyLines(*table);
}

void KeysSet(const KeysSetOptions& options, std::ostream& err) {
  const int key = KeyIndex(options.key);
  // At least one of a text or an on/off state is needed; either alone changes only that part of
  // the key.
  if (!options.text && !options.on) filetools::BadUsage("give the key a text, --on or --off");
  std::optional<std::string> command;
  if (options.text) {
    Unescaped unescaped = UnescapeCommand(*options.text);
    if (!unescaped.command) filetools::BadUsage("the text of " + KeyName(key) + ": " + unescaped.error);
    // The limit applies to the unescaped text, the bytes that are written, so an escape counts as
    // what it stands for.
    if (unescaped.command->size() > formats::kMaxCommandLength) {
      filetools::BadUsage("the text of " + KeyName(key) + " is " + std::to_string(unescaped.command->size()) +
               " characters long; at most 255 fit");
    }
    command = std::move(unescaped.command);
  }
  // The text was checked before the file is touched, so a bad text leaves the file as it is; the
  // lambda sets only what was given.
  ChangeKey(options.file, [&](KeyTable& table) {
    const auto index = static_cast<size_t>(key);
    if (command) table.commands[index] = *command;
    if (options.on) table.flags[index] = *options.on ? formats::kFlagOn : formats::kFlagOff;
  }, err);
}

void KeysClear(const KeysClearOptions& options, std::ostream& err) {
  const int key = KeyIndex(options.key);
  ChangeKey(options.file, [&](KeyTable& table) {
    // Clearing empties the text and sets the flag off, whatever either was before.
    table.commands[static_cast<size_t>(key)].clear();
    table.flags[static_cast<size_t>(key)] = formats::kFlagOff;
  }, err);
}

void KeysLoad(const KeysLoadOptions& options, std::ostream& err) {
  const ShellPath path = ShellPath::Of(options.file);
  CheckWritable(path);
  // The text is parsed in full before anything is written; a parse error is a BadInput naming the
  // input.
  const std::vector<uint8_t> bytes = ReadOtherFile(options.input, kMaxKeyText);
  const std::string text(bytes.begin(), bytes.end());
  const KeyLinesRead read = ParseKeyLines(text);
  if (!read.table) filetools::BadInput(InputName(options.input) + ": " + read.error + "; nothing written");
  // The old file only feeds the note, and a failure to read or parse it is swallowed, since the
  // load replaces it either way.
  if (ShellFileExists(path)) {
    // Only looked at for the note; any file there is replaced all the same.
    try {
      if (const auto old = ReadShellFile(path, kMaxKeyFile)) {
        if (const KeyTableRead table = ParseKeyTable(*old); table.table) NoteDroppedTrailing(path, *table.table, err);
      }
    } catch (const filetools::Failure&) {
    }
  }
  WriteShellFile(path, SerializeKeyTable(*read.table), err);
}

}  // namespace merokfile
