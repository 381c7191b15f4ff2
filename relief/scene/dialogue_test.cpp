#include "relief/scene/dialogue.hpp"

#include <gtest/gtest.h>

#include "platform/platform_error.hpp"
#include "relief/scene/relief_test_support.hpp"

namespace fx {
namespace {

using testing::TestMachine;

TEST(ReliefDialogue, EnterAtEveryPromptKeepsTheDefaults) {
  TestMachine m(std::string(12, '\n'));
  ReliefScene s;
  AskParameters(m->console, s);
  DeriveParameters(s);
  EXPECT_EQ(m.Text(),
            "パラメータの入力（座標系は右手系で垂直軸はＹ軸）\n"
            "ファイルネーム (map.dat) = \n"
            "対象物体から見た光源の方向\n"
            "LtX (-1.0) = \nLtY ( 1.5) = \nLtZ ( 1.5) = \n"
            "どこから見るか\n"
            "Xfrom (150) = \nYfrom (175) = \nZfrom (250) = \n"
            "どこを見るか\n"
            "Xat ( 70) = \nYat ( 60) = \nZat (100) = \n"
            "画面内の大きさ\n"
            "Hp (4.0) = \n"
            "表示の仕方\n"
            "（簡易…-1, 精細…0） Simple (-1) = \n");
  EXPECT_EQ(s.FileName, "map.dat");
  EXPECT_EQ(s.Xfrom.value(), 150.0f);
  EXPECT_EQ(s.Yfrom.value(), 175.0f);
  EXPECT_EQ(s.Zfrom.value(), 250.0f);
  EXPECT_EQ(s.Xat.value(), 70.0f);
  EXPECT_EQ(s.Yat.value(), 60.0f);
  EXPECT_EQ(s.Zat.value(), 100.0f);
  EXPECT_EQ(s.Hp.value(), 4.0f);
  EXPECT_EQ(s.Simple.value(), -1);
  EXPECT_EQ(s.PhaseCount.value(), 4);
  EXPECT_EQ(s.ViewUnit.value(), 1.0f);
  // (−1, 1.5, 1.5) over its length √5.5.
  EXPECT_FLOAT_EQ(s.LtX.value(), -0.42640143f);
  EXPECT_FLOAT_EQ(s.LtY.value(), 0.63960215f);
  EXPECT_FLOAT_EQ(s.LtZ.value(), 0.63960215f);
  EXPECT_EQ(s.SgnX.value(), -1);
  EXPECT_EQ(s.SgnZ.value(), 1);
}

TEST(ReliefDialogue, TypedAnswersReplaceTheDefaults) {
  TestMachine m("  hill.dat \n3\n0\n4\n1e2\n-100\n7.5x\nabc\n\n\n8\n0\n");
  ReliefScene s;
  AskParameters(m->console, s);
  DeriveParameters(s);
  EXPECT_EQ(s.FileName, "hill.dat");
  EXPECT_EQ(s.LtX.bits(), Real::FromBits(0x3F19999A).bits());  // 0.6
  EXPECT_EQ(s.LtY.value(), 0.0f);
  EXPECT_EQ(s.LtZ.bits(), Real::FromBits(0x3F4CCCCD).bits());  // 0.8
  EXPECT_EQ(s.SgnX.value(), 1);
  EXPECT_EQ(s.SgnZ.value(), 1);
  EXPECT_EQ(s.Xfrom.value(), 100.0f);
  EXPECT_EQ(s.Yfrom.value(), -100.0f);
  EXPECT_EQ(s.Zfrom.value(), 7.5f);
  EXPECT_EQ(s.Xat.value(), 0.0f);  // "abc" gives 0, not the default
  EXPECT_EQ(s.Yat.value(), 60.0f);
  EXPECT_EQ(s.Zat.value(), 100.0f);
  EXPECT_EQ(s.Hp.value(), 8.0f);
  EXPECT_EQ(s.Simple.value(), 0);
  EXPECT_EQ(s.PhaseCount.value(), 5);
}

TEST(ReliefDialogue, SimpleIsRoundedTiesToEven) {
  const struct {
    const char* answer;
    int simple;
    int phases;
  } cases[] = {
      {"", -1, 4},  {"0", 0, 5},    {"0.5", 0, 5},  {"1.5", 2, 4}, {"2.5", 2, 4},
      {"-0.5", 0, 5}, {"-1.5", -2, 4}, {"1", 1, 4}, {"abc", 0, 5}, {"-1.2", -1, 4},
  };
  for (const auto& c : cases) {
    ReliefScene s;
    s.Simple = -1;
    s.LtY = 1;
    AnswerInteger(c.answer, s.Simple);
    DeriveParameters(s);
    EXPECT_EQ(s.Simple.value(), c.simple) << c.answer;
    EXPECT_EQ(s.PhaseCount.value(), c.phases) << c.answer;
  }
  Int16 simple = -1;
  EXPECT_THROW(AnswerInteger("40000", simple), PlatformError);
}

TEST(ReliefDialogue, LightStraightUpHasNoSignsAndALightOfLengthZeroStops) {
  ReliefScene s;
  s.LtY = 1;
  DeriveParameters(s);
  EXPECT_EQ(s.SgnX.value(), 0);
  EXPECT_EQ(s.SgnZ.value(), 0);
  EXPECT_EQ(s.LtY.value(), 1.0f);

  ReliefScene dark;
  try {
    DeriveParameters(dark);
    FAIL() << "no error";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::DivisionByZero);
  }
}

}  // namespace
}  // namespace fx
