#include "relief/relief_run.hpp"

#include <memory>

#include "common/read_clock.hpp"
#include "relief/dialogue.hpp"
#include "relief/display_map.hpp"
#include "relief/normals.hpp"
#include "relief/read_data.hpp"
#include "relief/view.hpp"

namespace fx {

void SetGreyPalette(GraphicsScreen& screen) {
  const std::array<int, 16> grey = GreyPalette();
  for (int i = 1; i <= 15; ++i) screen.SetPalette(i, grey[i]);
}

namespace {

// A phase line shows PhaseCount in the picture's field.
void AnnouncePhase(TextConsole& console, std::string_view picture, const ReliefScene& s) {
  console.PrintUsing(picture, {s.PhaseCount});
  console.PrintText("");
}

void EndPhase(TextConsole& console) {
  console.PrintText("");
  console.Beep();
}

}  // namespace

void RunRelief(Machine& machine, int threads) {
  TextConsole& console = machine.console;
  // Every grid and table for the whole run, allocated here once.
  const auto scene = std::make_unique<ReliefScene>();
  ReliefScene& s = *scene;

  machine.SetGraphicsMode();
  machine.ClearScreen();
  AskParameters(console, s);
  DeriveParameters(s);

  machine.ClearScreen();
  console.PrintText(ReadClock() + " start");
  console.PrintText("");

  AnnouncePhase(console, "1/# ReadData", s);
  ReadData(s, console);
  EndPhase(console);

  SetUpView(s);
  DrawBoundingBox(s, machine.screen, 0, s.NX, 0, s.Hmax, 0, s.NY);

  AnnouncePhase(console, "2/# GetCoord", s);
  GetCoord(s, machine);
  EndPhase(console);

  AnnouncePhase(console, "3/# GetPolyVect", s);
  GetPolyVect(s, machine);
  EndPhase(console);

  if (SmoothsNormals(s)) {
    AnnouncePhase(console, "4/# GetTopVect", s);
    GetTopVect(s, machine);
    EndPhase(console);
  }

  machine.screen.FillBox(0, 0, 639, 399, 0);
  SetGreyPalette(machine.screen);

  console.PrintUsing("#/# DisplayMap", {s.PhaseCount, s.PhaseCount});
  console.PrintText("");
  DisplayMapFast(s, machine, threads);
  EndPhase(console);

  machine.SaveScreenFiles();
  console.PrintText(ReadClock() + " end");
  console.WaitForKey();
}

void RunRelief(Machine& machine) { RunRelief(machine, AllCores()); }

}  // namespace fx
