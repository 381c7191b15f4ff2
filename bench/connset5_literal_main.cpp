// connset5 with the literal pixel loop: one pixel at a time on one thread,
// every iteration in the extended unit. The whole run that bench/frame_bench
// times the program against, start-up and files included.
#include "connset/connset.hpp"
#include "connset/connset_about.hpp"
#include "frame/image_frame.hpp"

namespace {

// The image programs' frame with the picture drawn the literal way.
struct LiteralPictures : fx::ImagePictures {
  template <fx::MapVariant V, class P>
  static void Draw(fx::Machine& machine, V& variant, const P& picture) {
    variant.SecondPrecomputation();
    fx::DrawPicture(machine, variant, picture.frame);
  }
};

}  // namespace

int main(int argc, char** argv) {
  return fx::RunPictureProgram<LiteralPictures, fx::Connset5>("connset5", fx::kConnset5About, argc, argv);
}
