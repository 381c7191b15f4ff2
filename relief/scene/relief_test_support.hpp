#pragma once
// For the renderer's tests: a machine whose keyboard holds given answers and
// whose text screen is a temporary file, and scenes made from height rules.
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "computer/machine.hpp"
#include "relief/scene/dialogue.hpp"
#include "relief/scene/normals.hpp"
#include "relief/scene/relief_scene.hpp"
#include "relief/scene/view.hpp"
#include "platform/test_support.hpp"

namespace fx::testing {

class TestMachine {
 public:
  explicit TestMachine(const std::string& input = "") {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    if (write(fds[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
      throw std::runtime_error("write");
    }
    close(fds[1]);
    in_ = fds[0];
    out_ = std::tmpfile();
    machine_ = std::make_unique<Machine>("relief", in_, out_);
  }
  ~TestMachine() {
    machine_.reset();
    std::fclose(out_);
    close(in_);
  }
  Machine& operator*() { return *machine_; }
  Machine* operator->() { return machine_.get(); }

  // Everything printed so far.
  std::string Text() {
    machine_->console.Flush();
    return testing::ReadBack(out_);
  }

 private:
  int in_ = -1;
  std::FILE* out_ = nullptr;
  std::unique_ptr<Machine> machine_;
};

// A scene with the dialogue's defaults (Enter at every prompt), derived.
inline std::unique_ptr<ReliefScene> DefaultScene() {
  auto s = std::make_unique<ReliefScene>();
  TestMachine m(std::string(12, '\n'));
  AskParameters(m->console, *s);
  DeriveParameters(*s);
  return s;
}

// Heights of an NX × NY grid from a rule of (column, row).
inline void SetHeights(ReliefScene& s, int nx, int ny, const std::function<Real(int, int)>& h) {
  s.NX = nx;
  s.NY = ny;
  s.Hmax = 0;
  for (int i = 0; i < ny; ++i) {
    for (int j = 0; j < nx; ++j) {
      const Real v = h(j, i);
      s.H(j, i) = v;
      if (v > s.Hmax) s.Hmax = v;
    }
  }
}

// The phases between reading and drawing: view, screen positions, normals.
inline void PreparePhases(ReliefScene& s, Machine& m) {
  SetUpView(s);
  GetCoord(s, m);
  GetPolyVect(s, m);
  if (SmoothsNormals(s)) GetTopVect(s, m);
  m.screen.ClearGraphics();
}

}  // namespace fx::testing
