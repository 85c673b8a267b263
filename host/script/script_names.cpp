/*
 * Turns the script's words for keys and mouse buttons into the keyboard's Key and the driver's
 * button bits, and back. ScriptKey tries the `code` forms, then the named table, then F1..F10 by
 * number, then Ctrl+letter. ScriptKeyName checks the table first, so a key it names parses back to
 * one the program reads the same way.
 */
#include "host/script/script_names.h"

#include <cctype>
#include <charconv>

namespace pc {

namespace {

// Every key with a name of its own.
struct NamedKey {
  const char* name;
  Key key;
};

// Searched before the F-number rule, so F11 and F12 come only from here, while F1..F10 are
// computed from scan::kF1.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", {13, 0}},          {"Esc", {27, 0}},
    {"Backspace", {8, 0}},       {"Tab", {9, 0}},
    {"Up", {0, scan::kUp}},      {"Down", {0, scan::kDown}},
    {"Left", {0, scan::kLeft}},  {"Right", {0, scan::kRight}},
    {"Home", {0, scan::kHome}},  {"End", {0, scan::kEnd}},
    {"PgUp", {0, scan::kPgUp}},  {"PgDn", {0, scan::kPgDn}},
    {"Ins", {0, scan::kIns}},    {"Del", {0, scan::kDel}},
    {"F11", {0, scan::kF11}},    {"F12", {0, scan::kF12}},
};

constexpr std::pair<const char*, uint16_t> kButtons[] = {{"left", 1}, {"right", 2}, {"middle", 4}};

// What the program reads of a key: its code, and with code 0 its scan code.
bool SameRead(Key a, Key b) { return a.code == b.code && (a.code != 0 || a.scan == b.scan); }

// The whole word must be a decimal number: "12x" and an empty word give nothing, while a leading
// minus passes, so callers check the range.
std::optional<long> Number(std::string_view w) {
  long v = 0;
  auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  if (ec != std::errc() || end != w.data() + w.size()) return std::nullopt;
  return v;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

// `code 0` alone is refused, since code 0 needs a scan code. `code N M` with N other than 0 is
// refused too. So "code 0 72" gives Key{0, 72}.
std::optional<Key> ScriptKey(const std::vector<std::string_view>& w) {
  if (w.size() >= 2 && w[0] == "code") {
    if (w.size() > 3) return std::nullopt;
    auto a = Number(w[1]);
    if (!a || *a < 0 || *a > 255) return std::nullopt;
    if (w.size() == 2) return *a == 0 ? std::nullopt : std::optional<Key>(Key{static_cast<uint8_t>(*a), 0});
    auto b = Number(w[2]);
    if (*a != 0 || !b || *b < 1 || *b > 255) return std::nullopt;
    return Key{0, static_cast<uint8_t>(*b)};
  }
  if (w.size() != 1) return std::nullopt;
  const std::string_view n = w[0];
  for (const NamedKey& k : kNamedKeys) {
    if (EqualsIgnoringCase(n, k.name)) return k.key;
  }
  // "F10" gives scan::kF1 + 9; "F0" and "F13" fall through to nothing.
  if (n.size() >= 2 && (n[0] == 'F' || n[0] == 'f')) {
    auto f = Number(n.substr(1));
    if (f && *f >= 1 && *f <= 10) return Key{0, static_cast<uint8_t>(scan::kF1 + *f - 1)};
  }
  // "ctrl+c" is upper-cased to 'C', giving code 3.
  if (n.size() == 6 && EqualsIgnoringCase(n.substr(0, 5), "Ctrl+")) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(n[5])));
    if (c >= 'A' && c <= 'Z') return Key{static_cast<uint8_t>(c - 'A' + 1), 0};
  }
  return std::nullopt;
}

std::string ScriptKeyName(Key k) {
  for (const NamedKey& named : kNamedKeys) {
    if (SameRead(k, named.key)) return named.name;
  }
  // Codes 8, 9, 13 and 27 were already named by the table, so they never reach Ctrl+ or `code`
  // here.
  if (k.code != 0) {
    if (k.code <= 26) return std::string("Ctrl+") + static_cast<char>('A' + k.code - 1);
    return "code " + std::to_string(k.code);
  }
  if (k.scan >= scan::kF1 && k.scan < scan::kF1 + 10) return "F" + std::to_string(k.scan - scan::kF1 + 1);
  return "code 0 " + std::to_string(k.scan);
}

std::optional<uint16_t> ScriptButton(std::string_view name) {
  // Exact match, so unlike key names these are case-sensitive.
  for (const auto& [n, bit] : kButtons) {
    if (name == n) return bit;
  }
  return std::nullopt;
}

// Bits 5 give " left middle"; any other bits are dropped.
std::string ScriptButtonNames(uint16_t bits) {
  std::string names;
  for (const auto& [n, bit] : kButtons) {
    if (bits & bit) names.append(" ").append(n);
  }
  return names;
}

}  // namespace pc
