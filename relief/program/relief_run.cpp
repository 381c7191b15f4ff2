#include "relief/program/relief_run.hpp"

#include <memory>

#include "platform/read_clock.hpp"
#include "relief/scene/dialogue.hpp"
#include "relief/drawing/display_map.hpp"
#include "relief/scene/normals.hpp"
#include "relief/program/phase_lines.hpp"
#include "relief/program/phases_on_cores.hpp"
#include "relief/scene/read_data.hpp"
#include "relief/scene/view.hpp"

namespace fx {

void SetGreyPalette(GraphicsScreen& screen) {
  const std::array<int, 16> grey = GreyPalette();
  for (int i = 1; i <= 15; ++i) screen.SetPalette(i, grey[i]);
}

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
  if (RunsPhasesOnCores(s, threads)) {
    RunPhasesOnCores(s, machine, threads);
  } else {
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

    AnnounceDrawing(machine, s);
    DisplayMapFast(s, machine, threads);
  }
  EndPhase(console);

  machine.SaveScreenFiles();
  console.PrintText(ReadClock() + " end");
  console.WaitForKey();
}

void RunRelief(Machine& machine) { RunRelief(machine, AllCores()); }

}  // namespace fx
