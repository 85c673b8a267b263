/*
 * Reads GIMP and JASC text palettes into six-bit palettes and writes palettes as text. Reading
 * splits the bytes into lines, dropping a leading UTF-8 byte order mark and carriage returns, and
 * then ParsePaletteText hands them to ParseGimp or ParseJasc according to the trimmed first line.
 * Both parsers store the first kColours colours, count every colour in PaletteTextRead::colours,
 * and report the first bad line by its one-based number. The writers convert six-bit values with
 * formats::EightBit; the JASC writer ends lines with CR LF, and the GIMP writer with LF.
 */
#include "merokfile/palette_text.h"

#include <cstdio>
#include <string_view>
#include <vector>

namespace merokfile {

namespace {

constexpr std::string_view kGimpHeader = "GIMP Palette";
constexpr std::string_view kJascHeader = "JASC-PAL";

// Empty lines in the middle are kept, so indices match the file's lines; a final line without a
// newline is kept, and a trailing newline adds no empty line: "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> Lines(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
  return lines;
}

// Trims spaces and tabs only; an all-blank line gives an empty view.
std::string_view Trim(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// The next whitespace-separated number from s, 0..255; advances s.
std::optional<int> TakeValue(std::string_view& s) {
  // On an all-blank string find_first_not_of gives npos, and min clamps it to size, which leaves s
  // empty.
  s = s.substr(std::min(s.size(), s.find_first_not_of(" \t")));
  size_t n = 0;
  int v = 0;
  while (n < s.size() && s[n] >= '0' && s[n] <= '9' && v <= 255) v = v * 10 + (s[n++] - '0');
  // A number must end at a blank or at the end of s, so "12,3" fails at the comma; after the third
  // value any GIMP colour name stays in s.
  if (n == 0 || v > 255 || (n < s.size() && s[n] != ' ' && s[n] != '\t')) return std::nullopt;
  s.remove_prefix(n);
  return v;
}

// A count of colours: 1 to 6 digits.
std::optional<int> CountOf(std::string_view s) {
  // Six digits at most keep v well inside int; signs and blanks fail, so the caller must trim
  // first.
  if (s.empty() || s.size() > 6) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

std::optional<formats::Rgb> TakeColour(std::string_view& s) {
  const auto r = TakeValue(s);
  if (!r) return std::nullopt;
  const auto g = TakeValue(s);
  if (!g) return std::nullopt;
  const auto b = TakeValue(s);
  if (!b) return std::nullopt;
  return formats::Rgb{formats::SixBit(static_cast<uint8_t>(*r)), formats::SixBit(static_cast<uint8_t>(*g)), formats::SixBit(static_cast<uint8_t>(*b))};
}

std::string LineError(size_t index, const std::string& what) {
  return "line " + std::to_string(index + 1) + ": " + what;
}

std::string TooFew(int colours) {
  return "the palette has " + std::to_string(colours) + " colour" + (colours == 1 ? "" : "s") +
         "; the shell needs 16";
}

PaletteTextRead ParseGimp(const std::vector<std::string_view>& lines) {
  PaletteTextRead result;
  formats::Palette palette;
  // Starts at 1 to skip the header line; blank, "#", "Name:" and "Columns:" lines are skipped
  // wherever they appear, even between colours.
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string_view line = Trim(lines[i]);
    if (line.empty() || line.front() == '#' || line.substr(0, 5) == "Name:" || line.substr(0, 8) == "Columns:") {
      continue;
    }
    const auto colour = TakeColour(line);
    if (!colour) {
      result.error = LineError(i, "expected a colour \"R G B name\" with values 0 to 255");
      return result;
    }
    // Colours past the sixteenth are counted but not stored.
    if (result.colours < formats::kColours) palette[static_cast<size_t>(result.colours)] = *colour;
    ++result.colours;
  }
  if (result.colours < formats::kColours) {
    result.error = TooFew(result.colours);
    return result;
  }
  result.palette = palette;
  return result;
}

PaletteTextRead ParseJasc(const std::vector<std::string_view>& lines) {
  PaletteTextRead result;
  // The second line must be exactly "0100" once trimmed; a file of only one or two lines fails
  // with this same message.
  if (lines.size() < 3 || Trim(lines[1]) != "0100") {
    result.error = "line 2: a JASC palette has the version 0100 here";
    return result;
  }
  const auto declared = CountOf(Trim(lines[2]));
  if (!declared) {
    result.error = "line 3: expected the number of colours";
    return result;
  }
  formats::Palette palette;
  size_t i = 3;
  // Reading stops at the declared count, so any lines after it are ignored, even further colours.
  for (; i < lines.size() && result.colours < *declared; ++i) {
    std::string_view line = Trim(lines[i]);
    if (line.empty()) continue;
    const auto colour = TakeColour(line);
    // Unlike a GIMP line, a JASC line may hold nothing after its three values.
    if (!colour || !Trim(line).empty()) {
      result.error = LineError(i, "expected a colour \"R G B\" with values 0 to 255");
      return result;
    }
    if (result.colours < formats::kColours) palette[static_cast<size_t>(result.colours)] = *colour;
    ++result.colours;
  }
  // Fewer colour lines than declared is an error even when sixteen or more were read.
  if (result.colours < *declared) {
    result.error = "the palette says it has " + std::to_string(*declared) + " colours but holds " +
                   std::to_string(result.colours);
    return result;
  }
  // A small declared count passes the check above, for example "8" followed by eight colours, and
  // fails here instead.
  if (result.colours < formats::kColours) {
    result.error = TooFew(result.colours);
    return result;
  }
  result.palette = palette;
  return result;
}

}  // namespace

std::string FormatPaletteLines(const formats::Palette& palette) {
  std::string out;
  for (size_t i = 0; i < palette.size(); ++i) {
    const formats::Rgb six = palette[i];
    const formats::Rgb eight = formats::EightBit(six);
    char line[64];
    std::snprintf(line, sizeof line, "%02zu  %2u %2u %2u  #%02X%02X%02X\n", i, unsigned{six.r}, unsigned{six.g},
                  unsigned{six.b}, unsigned{eight.r}, unsigned{eight.g}, unsigned{eight.b});
    out += line;
  }
  return out;
}

std::string FormatGimpPalette(const formats::Palette& palette, const std::string& name) {
  // The lone "#" line closes the header; each colour line then carries the name "Colour i" after a
  // tab.
  std::string out = std::string(kGimpHeader) + "\nName: " + name + "\nColumns: 16\n#\n";
  for (size_t i = 0; i < palette.size(); ++i) {
    const formats::Rgb c = formats::EightBit(palette[i]);
    char line[64];
    std::snprintf(line, sizeof line, "%3u %3u %3u\tColour %zu\n", unsigned{c.r}, unsigned{c.g}, unsigned{c.b}, i);
    out += line;
  }
  return out;
}

std::string FormatJascPalette(const formats::Palette& palette) {
  // The count line is always written as 16, whatever the palette's size.
  std::string out = std::string(kJascHeader) + "\r\n0100\r\n16\r\n";
  for (const formats::Rgb& six : palette) {
    const formats::Rgb c = formats::EightBit(six);
    out += std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + "\r\n";
  }
  return out;
}

bool LooksLikePaletteText(std::span<const uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Only the first 64 bytes are looked at, which is enough for either header even after a byte
  // order mark; empty input gives false.
  const std::vector<std::string_view> lines = Lines(text.substr(0, 64));
  if (lines.empty()) return false;
  const std::string_view first = Trim(lines[0]);
  return first == kGimpHeader || first == kJascHeader;
}

PaletteTextRead ParsePaletteText(std::span<const uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::vector<std::string_view> lines = Lines(text);
  // Empty input leaves first empty, so it matches neither header and reaches the error below.
  const std::string_view first = lines.empty() ? std::string_view{} : Trim(lines[0]);
  if (first == kGimpHeader) return ParseGimp(lines);
  if (first == kJascHeader) return ParseJasc(lines);
  PaletteTextRead result;
  result.error = "not a GIMP palette (first line \"GIMP Palette\") nor a JASC palette (first line \"JASC-PAL\")";
  return result;
}

}  // namespace merokfile
