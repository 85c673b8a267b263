// merokfile's readers of the shell's small files and of their text forms,
// on any bytes. The first byte picks the reader, the rest is its input:
//
//   0  key lines (keys load)       the table read back from its own lines
//   1  palette text (GIMP, JASC)   the palette read back from both formats
//   2  MEROK.KEY                   the table back from its bytes and lines
//   3  a command line as text      escaping and unescaping undo each other
//   4  MEROK.PAL and ICONS.DAT     the records and icons back from bytes
#include <algorithm>
#include <string>
#include <string_view>

#include "formats/icon_library.h"
#include "formats/palette.h"
#include "merokfile/key_table.h"
#include "merokfile/key_text.h"
#include "merokfile/palette_text.h"
#include "tests/fuzz/fuzz_testing.h"

namespace {

using merokfile::KeyTable;

std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// A table must come back whole from its file bytes and from its lines; the
// JSON form must at least be made.
void CheckTable(KeyTable table) {
  table.trailing.clear();
  for (const std::string& command : table.commands) {
    FUZZ_CHECK(command.size() <= formats::kMaxCommandLength, "a command of " + std::to_string(command.size()));
  }
  const merokfile::KeyTableRead file = merokfile::ParseKeyTable(merokfile::SerializeKeyTable(table));
  FUZZ_CHECK(file.table.has_value(), "the written key file is refused: " + file.error);
  FUZZ_CHECK(*file.table == table, "the written key file reads back to another table");
  const std::string lines = merokfile::FormatKeyLines(table);
  const merokfile::KeyLinesRead text = merokfile::ParseKeyLines(lines);
  FUZZ_CHECK(text.table.has_value(), "the key lines are refused: " + text.error + "\n" + lines);
  FUZZ_CHECK(*text.table == table, "the key lines read back to another table:\n" + lines);
  FUZZ_CHECK(!merokfile::FormatKeyJson(table).empty(), "no JSON");
}

void KeyLines(std::string_view text) {
  const merokfile::KeyLinesRead read = merokfile::ParseKeyLines(text);
  FUZZ_CHECK(read.table.has_value() == read.error.empty(), "a table or an error, never both or neither");
  if (read.table) CheckTable(*read.table);
}

void PaletteText(std::span<const uint8_t> bytes) {
  const merokfile::PaletteTextRead read = merokfile::ParsePaletteText(bytes);
  FUZZ_CHECK(read.palette.has_value() == read.error.empty(), "a palette or an error, never both or neither");
  if (!read.palette) return;
  FUZZ_CHECK(merokfile::LooksLikePaletteText(bytes), "a palette read from text that does not look like one");
  FUZZ_CHECK(read.colours >= formats::kColours, "a palette of " + std::to_string(read.colours) + " colours");
  const formats::Palette& palette = *read.palette;
  for (const formats::Rgb& c : palette) FUZZ_CHECK(c.r <= 63 && c.g <= 63 && c.b <= 63, "a value above 63");
  for (const std::string& again :
       {merokfile::FormatGimpPalette(palette, "fuzz"), merokfile::FormatJascPalette(palette)}) {
    const merokfile::PaletteTextRead back = merokfile::ParsePaletteText(Bytes(again));
    FUZZ_CHECK(back.palette.has_value(), "a written palette is refused: " + back.error);
    FUZZ_CHECK(*back.palette == palette, "a written palette reads back to other colours:\n" + again);
  }
}

void KeyFile(std::span<const uint8_t> bytes) {
  const merokfile::KeyTableRead read = merokfile::ParseKeyTable(bytes);
  FUZZ_CHECK(read.table.has_value() == read.error.empty(), "a table or an error, never both or neither");
  if (!read.table) return;
  // The table and what follows it are the file, byte for byte.
  std::vector<uint8_t> whole = merokfile::SerializeKeyTable(*read.table);
  whole.insert(whole.end(), read.table->trailing.begin(), read.table->trailing.end());
  FUZZ_CHECK(std::equal(whole.begin(), whole.end(), bytes.begin(), bytes.end()), "the table is not the file");
  CheckTable(*read.table);
}

void CommandText(std::string_view text) {
  // Any command line comes back from its text...
  const std::string escaped = merokfile::EscapeCommand(text);
  const merokfile::Unescaped back = merokfile::UnescapeCommand(escaped);
  FUZZ_CHECK(back.command.has_value(), "an escaped command is refused: " + back.error);
  FUZZ_CHECK(*back.command == text, "an escaped command reads back to another");
  // ...and any text that reads comes back from the command it gives.
  const merokfile::Unescaped read = merokfile::UnescapeCommand(text);
  FUZZ_CHECK(read.command.has_value() == read.error.empty(), "a command or an error, never both or neither");
  if (!read.command) return;
  const merokfile::Unescaped again = merokfile::UnescapeCommand(merokfile::EscapeCommand(*read.command));
  FUZZ_CHECK(again.command == read.command, "a command read from text changes when escaped again");
}

void ShellFiles(std::span<const uint8_t> bytes) {
  const auto palette = formats::ParsePalette(bytes);
  FUZZ_CHECK(palette.has_value() == (bytes.size() == formats::kPaletteBytes), "MEROK.PAL taken at the wrong length");
  if (palette) {
    const std::vector<uint8_t> again = formats::SerializePalette(*palette);
    FUZZ_CHECK(std::equal(again.begin(), again.end(), bytes.begin(), bytes.end()), "MEROK.PAL changes when written");
  }
  const formats::IconLibrary library = formats::SplitLibrary(bytes);
  FUZZ_CHECK(library.records.size() * formats::kRecordBytes + library.partial_bytes == bytes.size() &&
                 library.partial_bytes < formats::kRecordBytes,
             "records and the partial record are not the file");
  const std::vector<uint8_t> joined = formats::JoinLibrary(library.records);
  FUZZ_CHECK(std::equal(joined.begin(), joined.end(), bytes.begin()), "the records are not the file");
  for (const formats::IconRecord& record : library.records) {
    const formats::IconPixels icon = formats::IconOf(record);
    FUZZ_CHECK(std::all_of(icon.begin(), icon.end(), [](uint8_t v) { return v < 16; }), "an icon colour of 16 or more");
    const formats::IconRecord remade = formats::RecordOf(icon);
    FUZZ_CHECK(formats::HasIconSize(remade), "a record made of an icon has no icon size");
    FUZZ_CHECK(formats::IconOf(remade) == icon, "an icon changes when made a record");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  switch (data[0] % 5) {
    case 0: KeyLines(text); break;
    case 1: PaletteText(bytes); break;
    case 2: KeyFile(bytes); break;
    case 3: CommandText(text); break;
    default: ShellFiles(bytes); break;
  }
  return 0;
}
