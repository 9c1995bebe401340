// Pickup texts that would cover each other are drawn one above the other; apart, they stay put.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "frontend/text_stack.h"

namespace sb {
namespace {

using Box = TextStack::Box;

struct StackCase {
  const char* name;
  std::vector<Box> given;
  std::vector<float> tops;  // where each is placed
};

void PrintTo(const StackCase& c, std::ostream* out) { *out << c.name; }

class TextStackTest : public testing::TestWithParam<StackCase> {};

TEST_P(TextStackTest, PlacesEachClearOfThoseBefore) {
  TextStack stack;
  std::vector<Box> placed;
  for (const Box& b : GetParam().given) placed.push_back(stack.Place(b));
  for (size_t i = 0; i < placed.size(); ++i) {
    EXPECT_FLOAT_EQ(placed[i].top, GetParam().tops[i]) << "box " << i;
    EXPECT_FLOAT_EQ(placed[i].bottom - placed[i].top, GetParam().given[i].bottom - GetParam().given[i].top);
    for (size_t j = 0; j < i; ++j) {
      bool covers = placed[i].left < placed[j].right && placed[j].left < placed[i].right &&
                    placed[i].top < placed[j].bottom && placed[j].top < placed[i].bottom;
      EXPECT_FALSE(covers) << "box " << i << " covers box " << j;
    }
  }
}

const StackCase kCases[] = {
    {"ApartStayPut", {{0, 100, 40, 120}, {100, 100, 140, 120}}, {100, 100}},
    {"OneOverAnotherIsLifted", {{0, 100, 40, 120}, {10, 110, 50, 130}}, {100, 80}},
    {"ThreeOnOneSpotStack", {{0, 100, 40, 120}, {0, 100, 40, 120}, {0, 100, 40, 120}}, {100, 80, 60}},
    // Lifted off the second, the third lands on the first's place above: it goes on up.
    {"LiftedOntoAnotherGoesOn", {{0, 80, 40, 100}, {0, 110, 40, 130}, {0, 115, 40, 135}}, {80, 110, 60}},
    {"TouchingEdgesDoNotCover", {{0, 100, 40, 120}, {40, 100, 80, 120}, {0, 120, 40, 140}}, {100, 100, 120}},
};
INSTANTIATE_TEST_SUITE_P(Texts, TextStackTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<StackCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace sb
