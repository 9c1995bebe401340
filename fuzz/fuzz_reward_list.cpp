// The daily reward list asset.
#include "fuzz/fuzz_target.h"
#include "services/reward_list.h"

namespace {

struct Days {
  std::vector<sb::Reward> days;
  template <class V>
  void VisitFields(V& v) {
    v("days", days);
  }
};

}  // namespace

// An accepted list has days, none below 0, and is written so that it reads back the same.
SB_FUZZ_TEXT(RewardListFile) {
  std::string problem;
  std::optional<std::vector<sb::Reward>> list = sb::RewardList::Parse(text, problem);
  if (!list) {
    sb::fuzz::Expect(!problem.empty(), "a refused list says nothing of why");
    return;
  }
  sb::fuzz::Expect(!list->empty(), "a list without days is accepted");
  for (const sb::Reward& day : *list) sb::fuzz::Expect(day.reward >= 0, "a day below 0 is accepted");
  std::string written = sb::ToJson(Days{*list});
  std::optional<std::vector<sb::Reward>> again = sb::RewardList::Parse(written, problem);
  sb::fuzz::Expect(again.has_value(), "a written list does not read back");
  sb::fuzz::Expect(sb::ToJson(Days{*again}) == written, "a list changes on its way through the file");
}
