// The simulator's command line and taps file: what a good one gives and what a bad one says.
#include <gtest/gtest.h>

#include "sim/sim_options.h"
#include "tests/engine/temp_folder.h"
#include "engine/math.h"

namespace sb::test {
namespace {

// Feeds argument lists and small temporary files to ParseSimOptions and checks both sides of the
// SimParse it returns: options when everything is good, an error text when something is not. The
// tests with good input compare parsed fields, defaults and what one flag implies for another.
// Those with bad input are tables whose rows pair the input with what the error must mention, so
// the wording around those pieces is free to change.
TEST(SimOptionsTest, ReadsEveryFlag) {
  TempFolder temp;
  std::string taps = (temp / "taps.txt").string();
  // Shows what the taps reader tolerates: a comment line, a blank line, spaces around a number, a
  // carriage return and a repeated frame. The five lines give two entries, 12 and 40, because the
  // map keeps one tap per frame.
  TempFolder::WriteText(taps, "# frames to tap on\n12\n\n  40 \r\n12\n");
  SimParse p = ParseSimOptions({"--seed", "-5", "--clock", "2024-05-06T07:08:09", "--frames", "100", "--dt", "0.05",
                                "--play", "--taps", taps, "--until-dead", "--retry", "--trace", "t.jsonl",
                                "--data-dir", "d", "--ads", "fail-show", "--signed"});
  // The next line dereferences options, so the test has to stop here if parsing failed.
  ASSERT_TRUE(p.options) << p.error;
  const SimOptions& o = *p.options;
  EXPECT_EQ(o.seed, -5);
  EXPECT_EQ(o.clock, "2024-05-06T07:08:09");
  EXPECT_EQ(o.frames, 100);
  EXPECT_DOUBLE_EQ(o.dt, 0.05);
  EXPECT_TRUE(o.play);
  // Playing does not imply autoplay, but the last check of this test shows that autoplay implies
  // playing.
  EXPECT_FALSE(o.autoplay);
  EXPECT_TRUE(o.untilDead);
  EXPECT_TRUE(o.retry);
  EXPECT_EQ(o.traceFile, "t.jsonl");
  EXPECT_EQ(o.dataDir, "d");
  EXPECT_EQ(o.taps, (std::map<int64_t, ScriptedTap>{{12, {}}, {40, {}}}));
  EXPECT_EQ(o.ads, "fail-show");
  EXPECT_TRUE(o.signedRun);
  SimParse none = ParseSimOptions({});
  ASSERT_TRUE(none.options);
  EXPECT_FALSE(none.options->signedRun) << "unkeyed unless asked: recorded traces stay as they are";
  EXPECT_DOUBLE_EQ(none.options->dt, 1.0 / 60);
  EXPECT_FALSE(none.options->seed);
  EXPECT_TRUE(ParseSimOptions({"--autoplay"}).options->play);
}

TEST(SimOptionsTest, TapLinesMayCarryAWindowPixel) {
  TempFolder temp;
  std::string taps = (temp / "taps.txt").string();
  // Spaces and tabs in any mix may surround and part the numbers, and a pixel may be fractional:
  // the last line gives frame 12 at (5.5, 7). A frame number alone gives a tap without a pixel.
  TempFolder::WriteText(taps, "3\n10 270 480\n\t12\t 5.5  7 \n");
  SimParse p = ParseSimOptions({"--taps", taps});
  ASSERT_TRUE(p.options) << p.error;
  EXPECT_EQ(p.options->taps, (std::map<int64_t, ScriptedTap>{
                                 {3, {}}, {10, {Vec2{270, 480}}}, {12, {Vec2{5.5f, 7}}}}));
}

TEST(SimOptionsTest, HelpAndBotFlags) {
  EXPECT_TRUE(ParseSimOptions({"--frames", "3", "--help"}).options->help);
  EXPECT_TRUE(ParseSimOptions({"--help", "--bogus"}).options->help) << "help wins over what follows";
  SimParse human = ParseSimOptions({"--bot", "human", "--bot-seed", "7"});
  ASSERT_TRUE(human.options) << human.error;
  EXPECT_EQ(human.options->bot, BotKind::Human);
  EXPECT_EQ(human.options->botSeed, 7u);
  // Choosing a bot turns autoplay on by itself; the other way round, --autoplay without --bot
  // picks the perfect one.
  EXPECT_TRUE(human.options->autoplay);
  EXPECT_EQ(ParseSimOptions({"--autoplay"}).options->bot, BotKind::Perfect);
}

struct BadArgs {
  std::vector<std::string> args;
  std::vector<std::string> named;  // pieces the error must contain
};

TEST(SimOptionsTest, ErrorsNameTheFlag) {
  // Some rows are well formed and fail on range or meaning alone: 99999999999 does not fit in 32
  // bits, February has no 30th day, and a --dt of 0.00005 lies under the 0.0001 that the error of
  // the 1e-300 row mentions. Others pair flags that may not be used together.
  const BadArgs cases[] = {
      {{"--seed"}, {"--seed"}},
      {{"--seed", "x"}, {"--seed", "\"x\""}},
      {{"--seed", "99999999999"}, {"--seed"}},
      {{"--clock", "2024-13-01T00:00:00"}, {"--clock"}},
      {{"--clock", "2024-02-30T10:00:00"}, {"--clock"}},
      {{"--clock", "2024-05-06 07:08:09"}, {"--clock"}},
      {{"--clock"}, {"--clock"}},
      {{"--frames", "0"}, {"--frames"}},
      {{"--frames", "-3"}, {"--frames"}},
      {{"--frames", "10x"}, {"--frames"}},
      {{"--dt", "0"}, {"--dt"}},
      {{"--dt", "1.5"}, {"--dt"}},
      {{"--dt", "nan"}, {"--dt"}},
      {{"--dt"}, {"--dt"}},
      {{"--data-dir"}, {"--data-dir"}},
      {{"--data-dir", ""}, {"--data-dir"}},
      {{"--trace"}, {"--trace"}},
      {{"--taps"}, {"--taps"}},
      {{"--taps", "/nonexistent/taps.txt"}, {"--taps", "/nonexistent/taps.txt"}},
      {{"--dt-file", "/nonexistent/dt.txt"}, {"--dt-file", "/nonexistent/dt.txt"}},
      {{"--cache-dir"}, {"--cache-dir"}},
      {{"--ads"}, {"--ads"}},
      {{"--ads", "sometimes"}, {"--ads", "\"sometimes\"", "ready|never"}},
      {{"--play", "--bogus"}, {"--bogus"}},
      {{"frames"}, {"frames"}},
      {{"--autoplay", "--taps", "taps.txt"}, {"--autoplay", "--taps"}},
      {{"--dt", "1e-300"}, {"--dt", "0.0001"}},
      {{"--dt", "0.00005"}, {"--dt"}},
      {{"--bot", "lucky"}, {"--bot", "\"lucky\""}},
      {{"--bot-seed", "-1"}, {"--bot-seed"}},
      {{"--taps", "/"}, {"--taps", "/ is not a regular file"}},
      {{"--dt-file", "/"}, {"--dt-file", "/ is not a regular file"}},
      {{"--taps", "/dev/zero"}, {"--taps", "not a regular file"}},
  };
  for (const BadArgs& c : cases) {
    SimParse p = ParseSimOptions(c.args);
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    EXPECT_FALSE(p.options) << joined;
    // Each piece is searched for on its own, so their order in the error does not matter.
    for (const std::string& piece : c.named) EXPECT_NE(p.error.find(piece), std::string::npos) << joined << ": " << p.error;
  }
}

TEST(SimOptionsTest, BadLineOfATapsOrFrameTimeFileIsNamedByNumber) {
  struct Case {
    const char* flag;
    const char* text;
    int line;
  };
  TempFolder temp;
  std::string file = (temp / "script.txt").string();
  // A tap line holds one number or three, so "7 8" and "4 10 20 30" both fail. Frame numbers must
  // be whole and at least 1, and pixels may not be negative.
  for (Case c : {Case{"--taps", "abc\n", 1}, Case{"--taps", "5\n\n# note\n0\n", 4}, Case{"--taps", "5\n-2\n", 2},
                 Case{"--taps", "3\n7 8\n", 2}, Case{"--taps", "1\n2\n3.5\n", 3}, Case{"--taps", "1\n2\n3\n40x\n", 4},
                 Case{"--taps", "4 10\n", 1}, Case{"--taps", "4 10 20 30\n", 1}, Case{"--taps", "4 -1 20\n", 1},
                 Case{"--taps", "1\n4 x 20\n", 2}, Case{"--dt-file", "0.5\nfast\n", 2}, Case{"--dt-file", "0\n", 1},
                 Case{"--dt-file", "# x\n2\n", 2}, Case{"--dt-file", "1e-300\n", 1}}) {
    TempFolder::WriteText(file, c.text);
    SimParse p = ParseSimOptions({c.flag, file});
    EXPECT_FALSE(p.options) << c.flag << " " << c.text;
    EXPECT_NE(p.error.find(c.flag), std::string::npos) << p.error;
    EXPECT_NE(p.error.find("line " + std::to_string(c.line) + ":"), std::string::npos) << p.error;
    EXPECT_NE(p.error.find(file), std::string::npos) << p.error;
  }
}

}  // namespace
}  // namespace sb::test
