#include "relief/scene/dialogue.hpp"

#include "machine/number_text.hpp"

namespace fx {

void AnswerReal(std::string_view answer, Real& value) {
  if (!answer.empty()) value = ParseRealLenient(answer);
}

void AnswerInteger(std::string_view answer, Int16& value) {
  if (answer.empty()) return;
  const Real typed = ParseRealLenient(answer);
  value = RoundToInt16(typed);
}

namespace {

void Ask(TextConsole& console, std::string_view prompt, Real& value) {
  AnswerReal(console.InputLine(prompt), value);
}

}  // namespace

void AskParameters(TextConsole& console, ReliefScene& s) {
  console.PrintText("パラメータの入力（座標系は右手系で垂直軸はＹ軸）");
  s.FileName = "map.dat";
  const std::string name = console.InputLine("ファイルネーム (map.dat) = ");
  if (!name.empty()) s.FileName = name;

  console.PrintText("対象物体から見た光源の方向");
  s.LtX = Real(-1);
  s.LtY = Real::FromBits(0x3FC00000);  // 1.5
  s.LtZ = Real::FromBits(0x3FC00000);  // 1.5
  Ask(console, "LtX (-1.0) = ", s.LtX);
  Ask(console, "LtY ( 1.5) = ", s.LtY);
  Ask(console, "LtZ ( 1.5) = ", s.LtZ);

  console.PrintText("どこから見るか");
  s.Xfrom = 150;
  s.Yfrom = 175;
  s.Zfrom = 250;
  Ask(console, "Xfrom (150) = ", s.Xfrom);
  Ask(console, "Yfrom (175) = ", s.Yfrom);
  Ask(console, "Zfrom (250) = ", s.Zfrom);

  console.PrintText("どこを見るか");
  s.Xat = 70;
  s.Yat = 60;
  s.Zat = 100;
  Ask(console, "Xat ( 70) = ", s.Xat);
  Ask(console, "Yat ( 60) = ", s.Yat);
  Ask(console, "Zat (100) = ", s.Zat);

  console.PrintText("画面内の大きさ");
  s.Hp = 4;
  Ask(console, "Hp (4.0) = ", s.Hp);

  console.PrintText("表示の仕方");
  s.Simple = -1;
  AnswerInteger(console.InputLine("（簡易…-1, 精細…0） Simple (-1) = "), s.Simple);
}

namespace {

Int16 Sign(Real v) {
  if (v < 0) return -1;
  if (v > 0) return 1;
  return 0;
}

}  // namespace

void DeriveParameters(ReliefScene& s) {
  s.ViewUnit = 1;
  const Real L = Sqrt(s.LtX * s.LtX + s.LtY * s.LtY + s.LtZ * s.LtZ);
  s.LtX = s.LtX / L;
  s.LtY = s.LtY / L;
  s.LtZ = s.LtZ / L;
  s.SgnX = Sign(s.LtX);
  s.SgnZ = Sign(s.LtZ);
  s.PhaseCount = DrawsFlat(s) ? 4 : 5;
}

}  // namespace fx
