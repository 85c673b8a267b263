// The monkey's random numbers, and the points it picks on the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace soak {

// splitmix64: the same numbers from the same seed on every machine.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // 0 .. n - 1 (n >= 1).
  uint32_t Below(uint32_t n);
  int Range(int lo, int hi) { return lo + static_cast<int>(Below(static_cast<uint32_t>(hi - lo + 1))); }
  // True in `per_mille` of 1000 cases.
  bool Chance(uint32_t per_mille) { return Below(1000) < per_mille; }
  // An index into `weights`, each chosen in proportion to its weight.
  size_t Weighted(std::initializer_list<uint32_t> weights);

 private:
  uint64_t state_;
};

struct Point {
  int x, y;
};

// Inclusive on all sides.
struct Rect {
  int left, top, right, bottom;
  bool Holds(int x, int y) const { return left <= x && x <= right && top <= y && y <= bottom; }
};

// A point inside the rectangle, its edges and the pixels just outside them
// taken more often than their share.
Point PointIn(Rng& rng, const Rect& r);

}  // namespace soak
