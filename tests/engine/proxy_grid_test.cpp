// The proxy grid: what is taken out is gone and what stays is found, whatever was filed in a slot
// before it and taken out first.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/bounds.h"
#include "engine/proxy_grid.h"

namespace sb {
namespace {

// Proxy 0 spans two cells, (0, 0) and (1, 0); proxies 1 and 2 lie in cell (0, 0) alone, so all
// three share that cell's slot, filed in that order.
const Bounds kFiled[] = {
    {{1, 0, 1}, {5, 1, 2}},
    {{1, 0, 1}, {2, 1, 2}},
    {{1.5f, 0, 1}, {2.5f, 1, 2}},
};
constexpr Bounds kCellZero{{0.5f, 0, 0.5f}, {3, 1, 3}};

struct RemovalCase {
  const char* name;
  std::vector<ProxyId> removed;  // in this order
  std::vector<ProxyId> found;    // then near cell (0, 0), sorted
};

const RemovalCase kRemovals[] = {
    {"ManyCellsFirstThenTheLastFiled", {0, 2}, {1}},
    {"ManyCellsFirstThenTheOneBehindIt", {0, 1}, {2}},
    {"OneCellFirstThenManyCells", {1, 0}, {2}},
    {"EveryOne", {2, 0, 1}, {}},
    {"ManyCellsAlone", {0}, {1, 2}},
};

void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

class ProxyGridRemovalTest : public testing::TestWithParam<RemovalCase> {};

TEST_P(ProxyGridRemovalTest, LeavesWhatStaysFindable) {
  ProxyGrid grid;
  ProxyGrid::Cells cells[3];
  for (ProxyId id = 0; id < 3; ++id) cells[id] = grid.Insert(id, kFiled[id]);
  for (ProxyId id : GetParam().removed) grid.Remove(id, cells[id]);
  std::vector<ProxyId> found;
  grid.ForEachNear(kCellZero, [&](ProxyId id) { found.push_back(id); });
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(Removals, ProxyGridRemovalTest, testing::ValuesIn(kRemovals),
                         [](const testing::TestParamInfo<RemovalCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sb
