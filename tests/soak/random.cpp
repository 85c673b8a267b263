#include "tests/soak/random.h"

namespace soak {

uint64_t Rng::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint32_t Rng::Below(uint32_t n) { return static_cast<uint32_t>(((Next() >> 32) * n) >> 32); }

size_t Rng::Weighted(std::initializer_list<uint32_t> weights) {
  uint32_t total = 0;
  for (uint32_t w : weights) total += w;
  uint32_t pick = Below(total);
  size_t i = 0;
  for (uint32_t w : weights) {
    if (pick < w) return i;
    pick -= w;
    ++i;
  }
  return weights.size() - 1;
}

Point PointIn(Rng& rng, const Rect& r) {
  // Mostly inside; now and then exactly on an edge or one pixel beyond it,
  // where the strict comparisons of the click tests decide.
  switch (rng.Weighted({80, 10, 10})) {
    case 0:
      return {rng.Range(r.left, r.right), rng.Range(r.top, r.bottom)};
    case 1: {
      const int x = rng.Chance(500) ? r.left : r.right;
      return {x + (rng.Chance(500) ? 0 : (x == r.left ? -1 : 1)), rng.Range(r.top, r.bottom)};
    }
    default: {
      const int y = rng.Chance(500) ? r.top : r.bottom;
      return {rng.Range(r.left, r.right), y + (rng.Chance(500) ? 0 : (y == r.top ? -1 : 1))};
    }
  }
}

}  // namespace soak
