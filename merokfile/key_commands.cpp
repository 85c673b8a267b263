// keys show, keys set, keys clear and keys load.
#include <functional>
#include <iostream>
#include <iterator>

#include "merokfile/commands.h"
#include "merokfile/failure.h"
#include "merokfile/key_table.h"
#include "merokfile/key_text.h"
#include "merokfile/shell_files.h"

namespace merokfile {

namespace {

constexpr size_t kMaxKeyFile = 1 << 20;
constexpr size_t kMaxKeyText = 1 << 20;

// The table in the file; nullopt when there is none. Throws a Failure when
// the file is no key file.
std::optional<KeyTable> ReadKeyTable(const ShellPath& path, const char* consequence) {
  const auto bytes = ReadShellFile(path, kMaxKeyFile);
  if (!bytes) return std::nullopt;
  KeyTableRead read = ParseKeyTable(*bytes);
  if (!read.table) BadInput(path.Shown() + ": " + read.error + consequence);
  return std::move(read.table);
}

int KeyIndex(const std::string& name) {
  const auto key = KeyNumber(name);
  if (!key) BadUsage("there is no key " + name + "; the keys are F1 to F12");
  return *key;
}

// Changes one key of the table in the file (a fresh table when there is
// none) and writes it back.
void ChangeKey(const std::string& file, const std::function<void(KeyTable&)>& change) {
  const ShellPath path = ShellPath::Of(file);
  CheckWritable(path);
  KeyTable table;
  if (auto existing = ReadKeyTable(path, "; nothing written")) table = std::move(*existing);
  change(table);
  WriteShellFile(path, SerializeKeyTable(table));
}

}  // namespace

void KeysShow(const KeysShowOptions& options, std::ostream& out, std::ostream& err) {
  const ShellPath path = ShellPath::Of(options.file);
  const auto table = ReadKeyTable(path, "");
  if (!table) BadInput("there is no " + path.Shown());
  if (options.json) {
    out << FormatKeyJson(*table);
    return;
  }
  if (!table->trailing.empty()) {
    err << "note: " << path.Shown() << " has " << table->trailing.size() << " bytes after the table; ignored\n";
  }
  out << FormatKeyLines(*table);
}

void KeysSet(const KeysSetOptions& options, std::ostream&) {
  const int key = KeyIndex(options.key);
  if (!options.text && !options.on) BadUsage("give the key a text, --on or --off");
  std::optional<std::string> command;
  if (options.text) {
    Unescaped unescaped = UnescapeCommand(*options.text);
    if (!unescaped.command) BadUsage("the text of " + KeyName(key) + ": " + unescaped.error);
    if (unescaped.command->size() > kMaxCommandLength) {
      BadUsage("the text of " + KeyName(key) + " is " + std::to_string(unescaped.command->size()) +
               " characters long; at most 255 fit");
    }
    command = std::move(unescaped.command);
  }
  ChangeKey(options.file, [&](KeyTable& table) {
    const auto index = static_cast<size_t>(key);
    if (command) table.commands[index] = *command;
    if (options.on) table.flags[index] = *options.on ? kFlagOn : kFlagOff;
  });
}

void KeysClear(const KeysClearOptions& options, std::ostream&) {
  const int key = KeyIndex(options.key);
  ChangeKey(options.file, [&](KeyTable& table) {
    table.commands[static_cast<size_t>(key)].clear();
    table.flags[static_cast<size_t>(key)] = kFlagOff;
  });
}

void KeysLoad(const KeysLoadOptions& options, std::istream& in, std::ostream&) {
  const ShellPath path = ShellPath::Of(options.file);
  CheckWritable(path);
  std::string text;
  std::string source = options.input;
  if (options.input == "-") {
    source = "standard input";
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else {
    const std::vector<uint8_t> bytes = ReadOtherFile(options.input, kMaxKeyText);
    text.assign(bytes.begin(), bytes.end());
  }
  const KeyLinesRead read = ParseKeyLines(text);
  if (!read.table) BadInput(source + ": " + read.error + "; nothing written");
  WriteShellFile(path, SerializeKeyTable(*read.table));
}

}  // namespace merokfile
