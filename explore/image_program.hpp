#pragma once
// An image program: its command line, the picture its typed answers ask
// for, and then, in the window, every view explored from it. Each view is
// what a run typed with its answers and options draws (explore/
// explored_view.hpp): printed as that run prints it, drawn or brought back
// as it drew it, its files left in place of the view before's. Headless, or
// with nothing asked in the window, the run is the plain frame's: the typed
// picture, its files, the key.
//
//   int main(int argc, char** argv) {
//     return RunImageProgram<Connset5Of>("connset5", kConnset5About, argc, argv);
//   }
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "computer/machine.hpp"
#include "explore/explored_view.hpp"
#include "explore/format_chain.hpp"
#include "explore/view_history.hpp"
#include "explore/window_keys.hpp"
#include "frame/image_frame.hpp"
#include "frame/with_format.hpp"
#include "frame/zoom_view.hpp"
#include "machine/break_key.hpp"

namespace fx {

// What an exploration keeps from one view to the next, whatever their
// formats.
struct Exploration {
  CommandLine run;       // the options the program was run with
  ViewHistory history;
  ExploredView shown;    // the view printed last; its options are what the next one's are told against
  bool shown_in_history = false;  // it is the history's current view (not a new one given up)
};

// What comes after a view: another, new (it goes into the history once it
// is drawn) or one of the history's, now its current view.
struct NextView {
  ExploredView view;
  bool from_history = false;
};

// While alive, the window reads the exploration's keys and takes the
// mouse's gestures (nothing headless).
class WindowExploring {
 public:
  explicit WindowExploring(Machine& machine) : window_(machine.window()) {
    if (window_ == nullptr) return;
    window_->SetKeyUses(&UseOfKey);
    window_->TakeZoomGestures(true);
  }
  ~WindowExploring() {
    if (window_ == nullptr) return;
    window_->TakeZoomGestures(false);
    window_->SetKeyUses(nullptr);
  }
  WindowExploring(const WindowExploring&) = delete;
  WindowExploring& operator=(const WindowExploring&) = delete;

 private:
  LiveScreen* window_;
};

// While alive, a request for another view gives up the one being drawn.
class GiveUpForRequests {
 public:
  explicit GiveUpForRequests(Machine& machine) : window_(machine.window()) {
    if (window_ != nullptr) window_->GiveUpForRequests(true);
  }
  ~GiveUpForRequests() {
    if (window_ != nullptr) window_->GiveUpForRequests(false);
  }
  GiveUpForRequests(const GiveUpForRequests&) = delete;
  GiveUpForRequests& operator=(const GiveUpForRequests&) = delete;

 private:
  LiveScreen* window_;
};

// A view's answers read into the variant's format, as the typed run reads
// them; they are all texts a run has read or the format has written.
template <class V>
FrameParametersOf<typename V::Format> ParsedView(V& variant, const ExploredView& view) {
  using F = typename V::Format;
  const auto need = [](auto value) {
    if (!value) Raise(ErrorKind::IllegalFunctionCall);
    return std::move(*value);
  };
  const auto own = variant.Parameters();
  const std::vector<std::string>& a = view.answers;
  if (a.size() != own.size() + 7) Raise(ErrorKind::IllegalFunctionCall);
  size_t k = 0;
  FrameParametersOf<F> p;
  p.WX = need(ParseInteger(a[k++]));
  p.WY = need(ParseInteger(a[k++]));
  for (const RealParameterOf<F>& parameter : own) *parameter.value = need(F::Parse(a[k++]));
  p.Xmin = need(F::Parse(a[k++]));
  p.Xmax = need(F::Parse(a[k++]));
  p.Ymin = need(F::Parse(a[k++]));
  p.Ymax = need(F::Parse(a[k++]));
  p.N = need(F::ParseInt(a[k++]));
  return p;
}

// The picture drawn as the frame draws it; false where a request for
// another view gave it up, as the break key gives up a row.
template <MapVariant V>
bool DrawOrGiveUp(Machine& machine, V& variant, const FrameParametersOf<typename V::Format>& p) {
  machine.screen.FillBox(0, 0, (p.WX - 1).value(), (p.WY - 1).value(), 15);
  {
    const GiveUpForRequests give_up(machine);
    try {
      ImagePictures::Draw(machine, variant, ImagePictures::Picture<typename V::Format>{p});
    } catch (const PlatformError& e) {
      if (e.kind() != ErrorKind::Break || !TakeGiveUp()) throw;
      return false;
    }
  }
  TakeGiveUp();  // asked for as the picture was finished: it stands
  return true;
}

// N doubled or halved within the format's range (1 to F::kIntMax), as the
// answer's text; nothing, and the reason on the terminal, where N stays.
template <class F>
std::optional<std::string> ChangedIterations(TextConsole& console, typename F::Int N, bool more) {
  const int64_t n = N.value();
  const int64_t most = F::kIntMax;
  if (more) {
    if (n >= 1 && 2 * n > most) {
      console.PrintText("N stays " + std::to_string(n) + ": with --precision " +
                        PrecisionText(PrecisionOfFormat<F>()) + " it is at most " + std::to_string(most));
      return std::nullopt;
    }
    return std::to_string(n >= 1 ? 2 * n : 1);
  }
  if (n == 1) {
    console.PrintText("N stays 1: it is at least 1");
    return std::nullopt;
  }
  return std::to_string(n > 1 ? n / 2 : 1);
}

// K of the bands doubled or halved within 1 to kMostBands; nothing, and
// the reason on the terminal, where K stays.
inline std::optional<int> ChangedBands(TextConsole& console, int bands, bool wider) {
  if (wider ? bands > kMostBands / 2 : bands <= kFewestBands) {
    console.PrintText("--bands stays " + std::to_string(bands) + ": K is " +
                      (wider ? "at most " + std::to_string(kMostBands) : std::string("at least 1")));
    return std::nullopt;
  }
  return wider ? bands * 2 : bands / 2;
}

// After view `view` (p, of variant `variant`): the key that ends the run
// (nothing), or the next view the window asks for.
template <template <class> class V, class F>
std::optional<NextView> AfterView(Machine& machine, Exploration& ex, const FrameParametersOf<F>& p,
                                  const ExploredView& view) {
  TextConsole& console = machine.console;
  for (;;) {
    const std::optional<WindowInput> request = machine.WaitForKeyOrRequest();
    if (!request) return std::nullopt;
    if (const auto* zoom = std::get_if<ZoomGesture>(&*request)) {
      if (zoom->kind == ZoomGesture::Kind::Wheel && zoom->notches == 0) continue;
      const std::optional<ZoomedRanges> zoomed = ZoomedInChain<V, F>(p, *zoom);
      if (!zoomed) continue;  // no run could be typed with it
      ExploredView next = view;
      std::copy(zoomed->ranges.begin(), zoomed->ranges.end(), next.answers.end() - 5);
      next.precision = zoomed->precision;
      return NextView{next, false};
    }
    const WindowCommand command = CommandOfKey(std::get<WindowKey>(*request));
    switch (command) {
      case WindowCommand::kBack:
      case WindowCommand::kForward: {
        const bool back = command == WindowCommand::kBack;
        // From a new view given up, back is the view it was made from.
        const ExploredView* to = !ex.shown_in_history && back ? ex.history.current()
                                 : back                       ? ex.history.Back()
                                                              : ex.history.Forward();
        if (to == nullptr) {
          console.PrintText(back ? "no view before this one" : "no view after this one");
          continue;
        }
        return NextView{*to, true};
      }
      case WindowCommand::kMoreIterations:
      case WindowCommand::kFewerIterations: {
        const auto n = ChangedIterations<F>(console, p.N, command == WindowCommand::kMoreIterations);
        if (!n) continue;
        ExploredView next = view;
        next.answers.back() = *n;
        return NextView{next, false};
      }
      case WindowCommand::kWiderBands:
      case WindowCommand::kNarrowerBands: {
        if (const char* why = V<F>::kCount.not_iterations) {
          console.PrintText(machine.program_name() + " draws no bands: " + why);
          continue;
        }
        const auto bands = ChangedBands(console, view.bands, command == WindowCommand::kWiderBands);
        if (!bands) continue;
        ExploredView next = view;
        next.bands = *bands;
        return NextView{next, false};
      }
      case WindowCommand::kKeys:
        console.PrintText(WindowKeysHelp(V<F>::kCount.not_iterations == nullptr), false);
        continue;
      case WindowCommand::kTurnColours:
      case WindowCommand::kNone:
        continue;
    }
  }
}

// One view in format F: the typed picture (no step) or the step's view,
// printed, drawn or brought back, its files saved; then what comes next.
template <template <class> class V, class F>
std::optional<NextView> ExploreView(Machine& machine, Exploration& ex, const std::optional<NextView>& step) {
  V<F> variant;
  FrameParametersOf<F> p;
  ExploredView view;
  TextConsole& console = machine.console;
  const FamilyText family = V<F>::kFamily;
  if (!step) {
    // The typed run, step for step as the plain frame runs it.
    machine.SetGraphicsMode();
    machine.ClearScreen();
    console.PrintText(family.title);
    p = ImagePictures::Ask(console, variant).frame;
    view = ViewOptionsOf(machine.command_line);
    view.answers = console.answers();
    ImagePictures::BeforeBackdrop(machine, variant, p);
  } else {
    // A view asked for in the window, as a run typed with it: its options
    // where they changed, its dialogue, the first precomputation and a
    // cleared graphics screen; the text stays, so that every view's
    // answers remain in the terminal.
    view = step->view;
    PrintOptionChanges(console, ex.shown, view);
    PrintViewAnswers(machine, family, ViewPrompts<F>(family, variant.Parameters()), view.answers);
    p = ParsedView(variant, view);
    machine.command_line = CommandLineOf(ex.run, view);
    variant.FirstPrecomputation();
    machine.screen.ClearGraphics();
  }
  ex.shown = view;
  const bool from_history = step && step->from_history;
  ex.shown_in_history = from_history;
  bool drawn = false;
  if (from_history && ex.history.Restore(machine.screen)) {
    for (Int16 I = 1; I <= p.WY; ++I) PrintRowCounter(console, I, p.WY);
    drawn = true;
  } else if (DrawOrGiveUp(machine, variant, p)) {
    drawn = true;
    if (machine.window() == nullptr) {
      // headless: no view comes back, so none is kept
    } else if (from_history) {
      ex.history.Redrawn(machine.screen);
    } else {
      ex.history.Add(view, machine.screen);
      ex.shown_in_history = true;
    }
  }
  if (drawn) {
    CompletePicture(machine);
  } else {
    console.PrintText(" - given up.");
  }
  return AfterView<V, F>(machine, ex, p, view);
}

// The typed picture, then each view the window asks for, each in its own
// format, until the key that ends the run.
template <template <class> class V>
void ExploreImages(Machine& machine) {
  Exploration ex;
  ex.run = machine.command_line;
  ex.shown = ViewOptionsOf(ex.run);
  const WindowExploring exploring(machine);
  std::optional<NextView> step;
  Precision precision = ex.shown.precision;
  do {
    std::optional<NextView> next;
    WithFormat<kTakesExact<V>>(precision, [&]<class F>() { next = ExploreView<V, F>(machine, ex, step); });
    step = std::move(next);
    if (step) precision = step->view.precision;
  } while (step);
  ImagePictures::AfterKey(machine);
}

// The program: its command line (--screen, --precision and --bands among
// its options), then the exploration.
template <template <class> class V>
int RunImageProgram(const char* name, const ProgramAbout& about, int argc, const char* const* argv) {
  V<SingleFormat> shown;  // only its prompts, for the help
  const std::string help =
      ImageProgramHelp(name, V<SingleFormat>::kFamily, shown.Parameters(), about,
                       WindowKeysHelp(V<SingleFormat>::kCount.not_iterations == nullptr));
  const ProgramInfo info{name, help.c_str(), true, true, true, V<SingleFormat>::kCount.not_iterations,
                         kTakesExact<V>, kDeepProgramNames};
  return RunProgram(info, argc, argv, [](Machine& machine) { ExploreImages<V>(machine); });
}

}  // namespace fx
