// The relief drawn on every core against the one-triangle-at-a-time
// drawing: the same planes, the same counter text and the same error, raised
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
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "machine/break_key.hpp"
#include "platform/platform_error.hpp"
#include "relief/drawing/display_map.hpp"
#include "relief/scene/read_data.hpp"
#include "relief/program/relief_run.hpp"
#include "heightdata/height_map_file.hpp"
#include "relief/scene/relief_test_support.hpp"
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

// DisplayMap with threads = 0, else DisplayMapFast on that many threads.
Drawing Draw(const ReliefScene& scene, int threads) {
  auto s = std::make_unique<ReliefScene>(scene);
  TestMachine m;
  Drawing d;
  try {
    if (threads == 0) {
      DisplayMap(*s, *m);
    } else {
      DisplayMapFast(*s, *m, threads);
    }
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
      // A light so bright that a lit pixel's grey level is beyond 16 bits:
      // the first such pixel, which a later triangle may draw over, fails.
      {"light beyond the grey levels", ErrorKind::Overflow, true,
       [](ReliefScene& s) { s.LtX = -1663, s.LtY = 2495, s.LtZ = 2495; }},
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

// The whole run, from the dialogue to the plane files, the literal way
// (threads 1) or on `threads`, in a directory of its own holding map.dat
// with the heights of `height` on an nx × ny grid; `answers` in the
// dialogue's order after the file name ("" keeps the default), Simple 0.
Drawing RunWhole(int nx, int ny, const std::function<Real(int, int)>& height,
                 const std::vector<std::string>& answers, int threads, int break_at = 0) {
  const auto dir = fx::testing::FreshDirectory();
  const fx::testing::DirectoryGuard guard{dir};
  {
    HeightMapWriter map((dir / "map.dat").string());
    map.WriteInteger(nx);
    map.WriteInteger(ny);
    for (int i = 0; i < ny; ++i) {
      for (int j = 0; j < nx; ++j) map.WriteReal(height(j, i));
    }
    map.Close();
  }
  std::string input = (dir / "map.dat").string() + "\n";
  for (const std::string& a : answers) input += a + "\n";
  for (size_t k = answers.size(); k < 10; ++k) input += "\n";
  input += "0\n\n";
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  TestMachine m(input);
  Drawing d;
  // With break_at, the break key is pressed at the calling thread's
  // break_at-th look at it.
  struct Presser {
    int left;
    static void Step(void* self) {
      if (--static_cast<Presser*>(self)->left == 0) PressBreak();
    }
  } presser{break_at};
  if (break_at > 0) SetStepHook(&Presser::Step, &presser, 1);
  try {
    RunRelief(*m, threads);
  } catch (const PlatformError& e) {
    d.error = e.kind();
    d.message = e.what();
  }
  SetStepHook(nullptr, nullptr, 1);
  ClearBreak();
  std::filesystem::current_path(cwd);
  // The clock's start and end lines say when the run was made, the file
  // name where.
  std::string text = m.Text();
  for (size_t at; (at = text.find(dir.string())) != std::string::npos;) text.replace(at, dir.string().size(), "DIR");
  d.text = std::regex_replace(text, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}"), "hh:mm:ss");
  for (int p = 0; p < kPlaneCount; ++p) {
    const auto bytes = m->screen.plane(static_cast<Plane>(p));
    d.planes.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) d.drawn += m->screen.GetPixel(x, y) != 0;
  }
  for (const char* name : {"b.", "r.", "g.", "e."}) {
    std::ifstream file(dir / name, std::ios::binary);
    d.planes.append(std::istreambuf_iterator<char>(file), {});
  }
  return d;
}

TEST(ReliefFast, TheWholeRunOnEveryCoreIsTheLiteralRun) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> rough(0, 12);
  std::vector<float> heights(101 * 101);
  for (float& h : heights) h = rough(random);
  const auto landscape = [&](int j, int i) { return Real(heights[static_cast<size_t>(i * 101 + j)]); };
  const auto hill = [](int j, int i) { return Real(20 - ((j - 50) * (j - 50) + (i - 50) * (i - 50)) / 200); };
  const struct {
    const char* what;
    int nx, ny;
    std::function<Real(int, int)> height;
    std::vector<std::string> answers;
    std::optional<ErrorKind> error;
  } cases[] = {
      {"a rough landscape", 101, 101, landscape, {}, std::nullopt},
      {"a hill on a small grid, lit from the far side", 12, 9, hill, {"1", "1", "-1"}, std::nullopt},
      {"the smallest grid with cells", 4, 4, hill, {}, std::nullopt},
      // The largest single at one point: its facets' planes leave the real
      // range part of the way through GetPolyVect.
      {"a height beyond the planes", 60, 45,
       [&](int j, int i) { return j == 30 && i == 20 ? Real::FromBits(0x7F7FFFFF) : landscape(j, i); },
       {}, ErrorKind::Overflow},
      // Looking level along the columns from above grid point (30, 20) seen
      // from far: row 20 lies in the eye's plane, part of the way through
      // GetCoord.
      {"a row in the eye's plane", 60, 45, landscape,
       {"", "", "", "30", "15", "20", "30", "15", "0", "0.05"}, ErrorKind::DivisionByZero},
      // A light almost straight up, a little toward +x: the march toward it
      // leaves the real range at the first lit pixel it starts from, part of
      // the way through the drawing.
      {"a shadow ray beyond the real range", 101, 101, landscape,
       {"0." + std::string(36, '0') + "1", "1", "0"}, ErrorKind::Overflow},
  };
  for (const auto& c : cases) {
    const Drawing literal = RunWhole(c.nx, c.ny, c.height, c.answers, 1);
    EXPECT_EQ(literal.error, c.error) << c.what << ": " << literal.message;
    // The screen, and the plane files where the run ends well.
    EXPECT_EQ(literal.planes.size(), (c.error ? 4u : 8u) * kPlaneBytes + (c.error ? 0u : 4u * 7)) << c.what;
    if (c.error) {
      EXPECT_GT(literal.drawn, 100) << c.what;  // part of the way through
    }
    for (const int threads : {2, 7, AllCores()}) {
      const Drawing fast = RunWhole(c.nx, c.ny, c.height, c.answers, threads);
      EXPECT_TRUE(fast.planes == literal.planes) << c.what << ", threads " << threads;
      EXPECT_EQ(fast.text, literal.text) << c.what << ", threads " << threads;
      EXPECT_EQ(fast.error, literal.error) << c.what << ", threads " << threads;
      EXPECT_EQ(fast.message, literal.message) << c.what << ", threads " << threads;
    }
  }
}

// The break key pressed part of the way through each phase and the
// drawing: the run stops with the break, and what it has printed is what
// the literal run prints up to some point where it looks at the key.
TEST(ReliefFast, TheBreakKeyStopsTheWholeRunOnEveryCore) {
  const auto hill = [](int j, int i) { return Real(20 - ((j - 50) * (j - 50) + (i - 50) * (i - 50)) / 200); };
  const Drawing whole = RunWhole(101, 101, hill, {}, 1);
  ASSERT_FALSE(whole.error) << whole.message;
  for (const int at : {1, 40, 150, 250, 350, 420, 2000, 9000}) {
    for (const int threads : {1, 3, AllCores()}) {
      const Drawing stopped = RunWhole(101, 101, hill, {}, threads, at);
      const std::string where = "pressed at " + std::to_string(at) + ", threads " + std::to_string(threads);
      EXPECT_EQ(stopped.error, ErrorKind::Break) << where;
      EXPECT_EQ(whole.text.compare(0, stopped.text.size(), stopped.text), 0) << where;
    }
  }
}

}  // namespace
}  // namespace fx
