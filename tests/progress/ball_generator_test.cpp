// The catalogue's authoring scheme: ids, rising prices and colours no two balls share.
#include "progress/ball_generator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/random.h"
#include "engine/math.h"

namespace sb {
namespace {

// Makes a separate BallData for each slot; filling the vector with copies of one pointer would let
// the last entry's id, price and colour overwrite the rest.
std::vector<BallDataPtr> Blank(size_t n) {
  std::vector<BallDataPtr> out;
  for (size_t i = 0; i < n; ++i) out.push_back(std::make_shared<BallData>());
  return out;
}

bool Same(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

TEST(BallGeneratorTest, FillsIdsPricesAndDistinctColours) {
  Random::InitState(3);
  BallGenerator generator;
  generator.ballDatas = Blank(7);
  generator.DoSomething();

  std::vector<uint32_t> prices;
  std::vector<std::string> ids;
  for (const BallDataPtr& b : generator.ballDatas) {
    prices.push_back(b->Cost());
    ids.push_back(b->Id());
  }
  // The price goes up by 300 at each even index after the first, so entries pair up: 0 and 1 cost
  // 1500, 2 and 3 cost 1800, and entry 6 stands alone at 2400.
  EXPECT_EQ(prices, (std::vector<uint32_t>{1500, 1500, 1800, 1800, 2100, 2100, 2400}));
  EXPECT_EQ(ids, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6"}));
  for (size_t i = 0; i < generator.ballDatas.size(); ++i) {
    Color c = generator.ballDatas[i]->Color();
    EXPECT_FALSE(Same(c, Color{0, 0, 0, 0})) << "entry " << i << " sells the look a new player already has";
    EXPECT_EQ(c.a, 1) << "entry " << i;
    for (float v : {c.r, c.g, c.b}) {
      EXPECT_GE(v, 0);
      EXPECT_LE(v, 1);
    }
    // Looks only at earlier entries, so each pair is compared once: 21 pairs for seven entries.
    for (size_t j = 0; j < i; ++j) EXPECT_FALSE(Same(c, generator.ballDatas[j]->Color())) << i << " and " << j;
  }
  // Fatal on a mismatch, because the loop below reads colors up to index 7.
  ASSERT_EQ(generator.colors.size(), 8u) << "the fresh record's colour, then one per entry";
  for (size_t i = 0; i < 7; ++i) EXPECT_TRUE(Same(generator.colors[i + 1], generator.ballDatas[i]->Color()));
}

TEST(BallGeneratorTest, SecondUseContinuesThePricesAndAvoidsTheColoursUsed) {
  Random::InitState(3);
  BallGenerator generator;
  generator.ballDatas = Blank(3);
  generator.DoSomething();
  // Copies the pointers, which keeps the first three entries alive for the colour comparison after
  // the list is replaced.
  std::vector<BallDataPtr> first = generator.ballDatas;
  generator.ballDatas = Blank(2);
  generator.DoSomething();

  // 1500, 1500, 1800 the first time; index 0 is even again, so the price steps on from 1800.
  EXPECT_EQ(generator.ballDatas[0]->Cost(), 2100u);
  EXPECT_EQ(generator.ballDatas[1]->Cost(), 2100u);
  EXPECT_EQ(generator.ballDatas[0]->Id(), "0") << "ids restart with the list";
  for (const BallDataPtr& later : generator.ballDatas)
    for (const BallDataPtr& earlier : first) EXPECT_FALSE(Same(later->Color(), earlier->Color()));
  // One starting colour, three from the first use and two from the second: the list grows across
  // uses.
  EXPECT_EQ(generator.colors.size(), 6u);
}

}  // namespace
}  // namespace sb
