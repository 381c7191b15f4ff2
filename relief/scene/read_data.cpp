#include "relief/scene/read_data.hpp"

#include "machine/break_key.hpp"
#include "frame/frame_dialogue.hpp"
#include "heightdata/height_map_file.hpp"

namespace fx {

void ReadData(ReliefScene& s, TextConsole& console) {
  s.Hmax = 0;
  {
    HeightMapReader file(s.FileName);
    s.NX = file.ReadInteger();
    s.NY = file.ReadInteger();
    const Int16 last_row = s.NY - 1;
    const Int16 last_column = s.NX - 1;
    for (Int16 i = 0; i <= last_row; ++i) {
      CheckBreak();
      PrintRowCounter(console, i + 1, s.NY);
      for (Int16 j = 0; j <= last_column; ++j) {
        const Real v = file.ReadReal();
        s.H(j, i) = v;
        if (v > s.Hmax) s.Hmax = v;
      }
    }
  }  // the file is closed here
  console.PrintText(" - done.");
}

}  // namespace fx
