/*
 * Gives sources their colour numbers in four passes over the same vector. Each pass fills only
 * sources still at -1 and marks the numbers it gives in taken, so an earlier pass wins a contested
 * number.
 */
#include "pppconv/colour_numbers.h"

#include <unordered_map>

namespace ppp {

bool AssignIndices(std::vector<Source>& sources, bool taken[16]) {
  const formats::Palette& standard = formats::StandardScreenColours();
  for (Source& src : sources) {
    if (src.preferred >= 0 && standard[static_cast<size_t>(src.preferred)] == src.colour) {
      src.index = src.preferred;
      taken[src.index] = true;
    }
  }
  for (Source& src : sources) {
    // This pass ignores taken: a source of the same standard colour as an earlier one shares its
    // number.
    for (int i = 0; i < 16 && src.index < 0; ++i) {
      if (standard[static_cast<size_t>(i)] == src.colour) {
        src.index = i;
        taken[i] = true;
      }
    }
  }
  for (Source& src : sources) {
    if (src.index < 0 && src.preferred >= 0 && !taken[src.preferred]) {
      src.index = src.preferred;
      taken[src.index] = true;
    }
  }
  std::unordered_map<uint32_t, int> by_colour;
  for (const Source& src : sources) {
    if (src.index >= 0) by_colour.emplace(ColourKey(src.colour), src.index);
  }
  int next_free = 0;
  for (Source& src : sources) {
    if (src.index >= 0) continue;
    if (const auto it = by_colour.find(ColourKey(src.colour)); it != by_colour.end()) {
      src.index = it->second;
      continue;
    }
    while (next_free < 16 && taken[next_free]) ++next_free;
    if (next_free == 16) return false;
    src.index = next_free;
    taken[next_free] = true;
    by_colour.emplace(ColourKey(src.colour), next_free);
  }
  return true;
}

}  // namespace ppp
