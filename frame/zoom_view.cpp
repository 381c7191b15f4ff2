#include "frame/zoom_view.hpp"

#include <algorithm>
#include <array>

#include "machine/number_text.hpp"
#include "frame/pixel_point.hpp"

namespace fx {

std::vector<ViewAnswer> ViewAnswers(const FamilyText& family, std::span<const RealParameter> own,
                                    const FrameParameters& p) {
  const auto integer = [](Int16 v) { return std::to_string(v.value()); };
  std::vector<ViewAnswer> answers{{kPromptWX, integer(p.WX)}, {kPromptWY, integer(p.WY)}};
  for (const RealParameter& parameter : own) {
    answers.push_back({parameter.prompt, ShortestRealText(*parameter.value)});
  }
  const std::array<std::string, 4> prompts = RangePrompts(family);
  const Real ranges[] = {p.Xmin, p.Xmax, p.Ymin, p.Ymax};
  for (int k = 0; k < 4; ++k) answers.push_back({prompts[k], ShortestRealText(ranges[k])});
  answers.push_back({kPromptN, integer(p.N)});
  return answers;
}

FrameParameters ZoomedView(const FrameParameters& p, const ZoomGesture& zoom) {
  const PixelSpacing spacing = SpacingOf(p.WX, p.WY, p.Xmin, p.Xmax, p.Ymin, p.Ymax);
  const auto x_at = [&](int column) { return ColumnX0(spacing, Int16(column)); };
  const auto y_at = [&](int row) { return RowY0(spacing, Int16(row)); };
  FrameParameters q = p;
  if (zoom.kind == ZoomGesture::Kind::In) {
    q.Xmin = x_at(std::min(zoom.from.x, zoom.to.x));
    q.Xmax = x_at(std::max(zoom.from.x, zoom.to.x));
    q.Ymin = y_at(std::max(zoom.from.y, zoom.to.y));
    q.Ymax = y_at(std::min(zoom.from.y, zoom.to.y));
  } else {
    const Real x0 = x_at(zoom.from.x);
    const Real y0 = y_at(zoom.from.y);
    q.Xmin = x0 - (p.Xmax - p.Xmin);
    q.Xmax = x0 + (p.Xmax - p.Xmin);
    q.Ymin = y0 - (p.Ymax - p.Ymin);
    q.Ymax = y0 + (p.Ymax - p.Ymin);
  }
  return q;
}

std::optional<FrameParameters> AwaitNextView(Machine& machine, const FamilyText& family,
                                             std::span<const RealParameter> own,
                                             const FrameParameters& p) {
  for (;;) {
    const std::optional<ZoomGesture> zoom = machine.WaitForKeyOrZoom();
    if (!zoom) return std::nullopt;
    FrameParameters next;
    try {
      next = ZoomedView(p, *zoom);
    } catch (const PlatformError& e) {
      if (e.kind() != ErrorKind::Overflow) throw;
      continue;  // no run could be typed with it
    }
    TextConsole& console = machine.console;
    console.PrintText(family.title);
    console.answers().clear();  // the picture's record: this view's answers, as printed
    for (const ViewAnswer& answer : ViewAnswers(family, own, next)) {
      console.PrintText(answer.prompt, false);
      console.PrintText(answer.text);
      console.answers().push_back(answer.text);
    }
    return next;
  }
}

}  // namespace fx
