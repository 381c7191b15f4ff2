// The relief drawn on every core against the one-triangle-at-a-time
// drawing, and the phases before it on every core against their literal
// loops: the same planes, the same counter text and the same error, raised
// after the same pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "common/break_key.hpp"
#include "common/platform_error.hpp"
#include "relief/display_map.hpp"
#include "relief/normals.hpp"
#include "relief/read_data.hpp"
#include "relief/relief_test_support.hpp"
#include "relief/view.hpp"
#include "tests/program_run.hpp"

namespace fx {
namespace {

using testing::DefaultScene;
using testing::TestMachine;

// What a drawing leaves: the planes, the text and the error, if any.
struct Drawing {
  std::string planes;
  std::string text;
  std::optional<ErrorKind> error;
  std::string message;
  int drawn = 0;  // pixels not 0
};

// What `run` leaves on a fresh machine.
Drawing Record(const std::function<void(Machine&)>& run) {
  TestMachine m;
  Drawing d;
  try {
    run(*m);
  } catch (const PlatformError& e) {
    d.error = e.kind();
    d.message = e.what();
  }
  d.text = m.Text();
  for (int p = 0; p < kPlaneCount; ++p) {
    const auto bytes = m->screen.plane(static_cast<Plane>(p));
    d.planes.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) d.drawn += m->screen.GetPixel(x, y) != 0;
  }
  return d;
}

// DisplayMap with threads = 0, else DisplayMapFast on that many threads.
Drawing Draw(const ReliefScene& scene, int threads) {
  auto s = std::make_unique<ReliefScene>(scene);
  return Record([&](Machine& m) {
    if (threads == 0) {
      DisplayMap(*s, m);
    } else {
      DisplayMapFast(*s, m, threads);
    }
  });
}

// The map that hgtconn writes for the typical use, read into a scene with
// the dialogue's defaults; Simple as given.
std::unique_ptr<ReliefScene> HgtconnScene(int simple) {
  static const std::filesystem::path dir = [] {
    std::ifstream answers(FX_SOURCE_DIR "/examples/hgtconn-mandelbrot.txt");
    const std::string input{std::istreambuf_iterator<char>(answers), {}};
    const auto run = fx::testing::RunProgram("hgtconn", input + "\n");
    EXPECT_EQ(run.status, 0) << run.err;
    return run.dir;
  }();
  auto s = DefaultScene();
  s->FileName = (dir / "map.dat").string();
  s->Simple = simple;
  DeriveParameters(*s);
  TestMachine m;
  ReadData(*s, m->console);
  testing::PreparePhases(*s, *m);
  return s;
}

// A rough landscape of random heights 0..12 on a 60 × 45 grid, lit from
// the other side (SgnX > 0, SgnZ < 0) and seen from the far corner.
std::unique_ptr<ReliefScene> RandomScene(int simple) {
  auto s = DefaultScene();
  s->Simple = simple;
  s->LtX = 1, s->LtY = 1, s->LtZ = -1;
  s->Xfrom = -40, s->Yfrom = 60, s->Zfrom = -30;
  s->Xat = 30, s->Yat = 0, s->Zat = 22;
  DeriveParameters(*s);
  std::mt19937 random(8);
  std::uniform_real_distribution<float> height(0, 12);
  testing::SetHeights(*s, 60, 45, [&](int, int) { return Real(height(random)); });
  TestMachine m;
  testing::PreparePhases(*s, *m);
  return s;
}

void ExpectSameAsLiteral(const ReliefScene& s, const std::string& what) {
  const Drawing literal = Draw(s, 0);
  for (const int threads : {1, 2, 3, 7, AllCores()}) {
    const Drawing fast = Draw(s, threads);
    EXPECT_TRUE(fast.planes == literal.planes) << what << ", threads " << threads;
    EXPECT_EQ(fast.text, literal.text) << what << ", threads " << threads;
    EXPECT_EQ(fast.error, literal.error) << what << ", threads " << threads;
    EXPECT_EQ(fast.message, literal.message) << what << ", threads " << threads;
  }
}

TEST(ReliefFast, DrawsWhatTheLiteralDrawingDraws) {
  for (const int simple : {-1, 0, 1}) {
    const std::string mode = "Simple " + std::to_string(simple);
    const auto hgtconn = HgtconnScene(simple);
    const Drawing literal = Draw(*hgtconn, 0);
    ASSERT_FALSE(literal.error) << literal.message;
    EXPECT_GT(literal.drawn, 40000) << mode;
    ExpectSameAsLiteral(*hgtconn, "hgtconn map, " + mode);
    ExpectSameAsLiteral(*RandomScene(simple), "random map, " + mode);
  }
}

TEST(ReliefFast, StopsWithTheSameErrorAfterTheSamePixels) {
  // Each case spoils the scene after the phases before the drawing, so that
  // the error happens part of the way through it.
  const struct {
    const char* what;
    ErrorKind error;
    bool fine_only;
    std::function<void(ReliefScene&)> spoil;
  } cases[] = {
      // Grid point (30, 20) is first met by the second triangle of cell
      // (30, 20), after the first has been drawn.
      {"corner beyond the 16-bit range", ErrorKind::Overflow, false,
       [](ReliefScene& s) { s.SX(30, 20) = 1000000; }},
      {"edge longer than 32767 pixels", ErrorKind::Overflow, false,
       [](ReliefScene& s) { s.SX(30, 20) = -20000, s.SX(31, 20) = 20000; }},
      {"eye on a triangle's first corner", ErrorKind::DivisionByZero, false,
       [](ReliefScene& s) { s.Xfrom = 30, s.Yfrom = s.H(30, 20), s.Zfrom = 20; }},
      // A triangle flat on the screen: its normal planes divide by 0.
      {"triangle on one screen point", ErrorKind::DivisionByZero, true,
       [](ReliefScene& s) {
         for (int c = 40; c <= 41; ++c) {
           for (int r = 25; r <= 26; ++r) s.SX(c, r) = 200, s.SY(c, r) = 300;
         }
       }},
      // A light almost along x: the march toward it overflows its ray
      // parameter some 34 columns out, pixel by pixel, in the middle of
      // triangles.
      {"shadow ray beyond the real range", ErrorKind::Overflow, true,
       [](ReliefScene& s) {
         s.LtX = Real::FromBits(0x02081CEA);  // 1.0e-37
         s.LtY = 0, s.LtZ = 0;
         s.SgnX = 1, s.SgnZ = 0;
       }},
  };
  for (const auto& c : cases) {
    for (const int simple : {-1, 0}) {
      if (c.fine_only && simple != 0) continue;
      const std::string what = std::string(c.what) + ", Simple " + std::to_string(simple);
      for (auto* make : {&HgtconnScene, &RandomScene}) {
        auto s = make(simple);
        c.spoil(*s);
        const Drawing literal = Draw(*s, 0);
        ASSERT_EQ(literal.error, c.error) << what << ": " << literal.message;
        EXPECT_GT(literal.drawn, 0) << what;
        ExpectSameAsLiteral(*s, what);
      }
    }
  }
}

TEST(ReliefFast, TheBreakKeyStopsTheDrawing) {
  const auto s = HgtconnScene(0);
  for (const int threads : {1, 4}) {
    PressBreak();
    const Drawing d = Draw(*s, threads);
    ClearBreak();
    EXPECT_EQ(d.error, ErrorKind::Break) << threads;
    EXPECT_EQ(d.drawn, 0) << threads;
  }
}

// The phases between reading and drawing, each the literal way (threads 0)
// or on that many threads; `stored` is the grids the phase writes, which
// are cleared before it runs so that a point it leaves out shows.
struct PhaseRun {
  Drawing shown;
  std::string stored;
};

enum class Phase { kGetCoord, kGetPolyVect, kGetTopVect };

std::string Bytes(const ReliefGrid& g) { return std::string(reinterpret_cast<const char*>(&g), sizeof g); }

PhaseRun RunPhase(const ReliefScene& scene, Phase phase, int threads) {
  auto s = std::make_unique<ReliefScene>(scene);
  PhaseRun r;
  switch (phase) {
    case Phase::kGetCoord:
      s->SX.Fill(0), s->SY.Fill(0);
      r.shown = Record([&](Machine& m) { threads == 0 ? GetCoord(*s, m) : GetCoordFast(*s, m, threads); });
      r.stored = Bytes(s->SX) + Bytes(s->SY);
      break;
    case Phase::kGetPolyVect:
      for (VectorGrid* g : {&s->FacetA, &s->FacetB}) g->x.Fill(0), g->y.Fill(0), g->z.Fill(0);
      r.shown = Record([&](Machine& m) {
        threads == 0 ? GetPolyVect(*s, m) : GetPolyVectFast(*s, m, threads);
      });
      for (const VectorGrid* g : {&s->FacetA, &s->FacetB}) r.stored += Bytes(g->x) + Bytes(g->y) + Bytes(g->z);
      break;
    case Phase::kGetTopVect:
      s->VertexNormal.x.Fill(0), s->VertexNormal.y.Fill(0), s->VertexNormal.z.Fill(0);
      r.shown = Record([&](Machine& m) {
        threads == 0 ? GetTopVect(*s, m) : GetTopVectFast(*s, m, threads);
      });
      r.stored = Bytes(s->VertexNormal.x) + Bytes(s->VertexNormal.y) + Bytes(s->VertexNormal.z);
      break;
  }
  return r;
}

// The phase on 1, 2, 3, 7 and every core shows what the literal phase
// shows, raises its error, and, when it ends, has stored the same values.
void ExpectPhaseAsLiteral(const ReliefScene& s, Phase phase, const std::string& what) {
  const PhaseRun literal = RunPhase(s, phase, 0);
  for (const int threads : {1, 2, 3, 7, AllCores()}) {
    const PhaseRun fast = RunPhase(s, phase, threads);
    const std::string where = what + ", threads " + std::to_string(threads);
    EXPECT_TRUE(fast.shown.planes == literal.shown.planes) << where;
    EXPECT_EQ(fast.shown.text, literal.shown.text) << where;
    EXPECT_EQ(fast.shown.error, literal.shown.error) << where;
    EXPECT_EQ(fast.shown.message, literal.shown.message) << where;
    if (!literal.shown.error) {
      EXPECT_TRUE(fast.stored == literal.stored) << where;
    }
  }
}

TEST(ReliefFast, PhasesStoreAndShowWhatTheLiteralPhasesDo) {
  const auto hgtconn = HgtconnScene(0);
  const auto random = RandomScene(0);
  for (const Phase phase : {Phase::kGetCoord, Phase::kGetPolyVect, Phase::kGetTopVect}) {
    const std::string name = "phase " + std::to_string(static_cast<int>(phase));
    EXPECT_GT(RunPhase(*hgtconn, phase, 0).shown.drawn, 5000) << name;
    ExpectPhaseAsLiteral(*hgtconn, phase, "hgtconn map, " + name);
    ExpectPhaseAsLiteral(*random, phase, "random map, " + name);
  }
}

TEST(ReliefFast, PhasesStopWithTheSameErrorAfterTheSameDots) {
  // Each case spoils a scene whose earlier phases have run, so that the
  // error happens at a point in the middle of the grid.
  const struct {
    const char* what;
    Phase phase;
    ErrorKind error;
    std::function<void(ReliefScene&)> spoil;
  } cases[] = {
      // A close view (Hp small) of the largest height: its depth is beyond
      // the real range.
      {"depth beyond the real range", Phase::kGetCoord, ErrorKind::Overflow,
       [](ReliefScene& s) {
         s.Hp = Real::FromBits(0x3C23D70A);  // 0.01
         SetUpView(s);
         s.H(30, 20) = Real::FromBits(0x7F7FFFFF);
       }},
      // Looking level along the columns toward row 0 from above grid point
      // (30, 20): the points of row 20 lie in the eye's plane.
      {"point in the eye's plane", Phase::kGetCoord, ErrorKind::DivisionByZero,
       [](ReliefScene& s) {
         s.Xfrom = 30, s.Zfrom = 20, s.Yfrom = 15, s.Xat = 30, s.Zat = 0, s.Yat = 15;
         s.Hp = Real::FromBits(0x3D4CCCCD);  // 0.05: seen from far
         SetUpView(s);
       }},
      {"facet beyond the real range", Phase::kGetPolyVect, ErrorKind::Overflow,
       [](ReliefScene& s) { s.H(30, 20) = Real::FromBits(0x7F000000); }},
      {"dot beyond the 16-bit range", Phase::kGetPolyVect, ErrorKind::Overflow,
       [](ReliefScene& s) { s.SX(30, 20) = 1000000; }},
      {"six facets of length 0", Phase::kGetTopVect, ErrorKind::DivisionByZero,
       [](ReliefScene& s) {
         const int cells[6][2] = {{30, 20}, {31, 20}, {31, 20}, {30, 21}, {30, 21}, {31, 21}};
         for (int k = 0; k < 6; ++k) {
           VectorGrid& g = k % 2 == 0 ? s.FacetB : s.FacetA;
           g.x(cells[k][0], cells[k][1]) = 0, g.y(cells[k][0], cells[k][1]) = 0, g.z(cells[k][0], cells[k][1]) = 0;
         }
       }},
      {"dot beyond the 16-bit range", Phase::kGetTopVect, ErrorKind::Overflow,
       [](ReliefScene& s) { s.SY(30, 20) = -1000000; }},
  };
  for (const auto& c : cases) {
    for (auto* make : {&HgtconnScene, &RandomScene}) {
      auto s = make(0);
      c.spoil(*s);
      const PhaseRun literal = RunPhase(*s, c.phase, 0);
      ASSERT_EQ(literal.shown.error, c.error) << c.what << ": " << literal.shown.message;
      EXPECT_GT(literal.shown.drawn, 0) << c.what;
      ExpectPhaseAsLiteral(*s, c.phase, c.what);
    }
  }
}

TEST(ReliefFast, TheBreakKeyStopsThePhases) {
  const auto s = HgtconnScene(0);
  for (const Phase phase : {Phase::kGetCoord, Phase::kGetPolyVect, Phase::kGetTopVect}) {
    PressBreak();
    const PhaseRun r = RunPhase(*s, phase, 4);
    ClearBreak();
    EXPECT_EQ(r.shown.error, ErrorKind::Break) << static_cast<int>(phase);
    EXPECT_EQ(r.shown.drawn, 0) << static_cast<int>(phase);
  }
}

}  // namespace
}  // namespace fx
