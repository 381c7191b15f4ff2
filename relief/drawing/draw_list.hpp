#pragma once
// Drawing recorded instead of made: the lines and pixels that part of the
// relief draws, kept in their order, to be made on the screen later exactly
// as they would have been made then.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/graphics_screen.hpp"

namespace fx {

class DrawList {
 public:
  // Room for `capacity` steps, allocated now; a list allocates again only
  // when it outgrows everything it has held before.
  explicit DrawList(size_t capacity = 0) { steps_.reserve(capacity); }

  // The screen's own calls, recorded. The arguments come from 16-bit
  // values, so they are kept as such.
  void DrawLine(int x1, int y1, int x2, int y2, int colour) {
    steps_.push_back(Step{Narrow(x1), Narrow(y1), Narrow(x2), Narrow(y2), Narrow(colour), true});
  }
  void SetPixel(int x, int y, int colour) {
    steps_.push_back(Step{Narrow(x), Narrow(y), 0, 0, Narrow(colour), false});
  }

  size_t size() const { return steps_.size(); }
  void Clear() { steps_.clear(); }

  // Makes the steps from..to−1 on the screen, in their order.
  void Replay(GraphicsScreen& screen, size_t from, size_t to) const {
    for (size_t k = from; k < to; ++k) {
      const Step& d = steps_[k];
      if (d.line) {
        screen.DrawLine(d.x1, d.y1, d.x2, d.y2, d.colour);
      } else {
        screen.SetPixel(d.x1, d.y1, d.colour);
      }
    }
  }

 private:
  struct Step {
    int16_t x1, y1, x2, y2, colour;
    bool line;  // else a pixel at (x1, y1)
  };
  static int16_t Narrow(int v) { return static_cast<int16_t>(v); }
  std::vector<Step> steps_;
};

}  // namespace fx
