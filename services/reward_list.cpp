#include "services/reward_list.h"

#include <string>

#include "engine/file_system.h"
#include "engine/json_record.h"
#include "engine/log.h"

namespace sb {

namespace {

struct RewardFile {
  std::vector<Reward> days;
  template <class V>
  void VisitFields(V& v) {
    v("days", days);
  }
};

}  // namespace

std::vector<Reward> RewardList::BuiltIn() {
  std::vector<Reward> week;
  for (int32_t amount : {10, 20, 30, 40, 50, 75, 100}) week.push_back(Reward{"Diamonds", amount, Sprite{"diamond"}});
  return week;
}

std::vector<Reward> RewardList::Load(const std::filesystem::path& file) {
  auto fail = [&file](const std::string& problem) {
    Log::Error("Reward list " + file.string() + ": " + problem + "; using the built-in week");
    return BuiltIn();
  };
  std::optional<std::string> text = files::ReadAll(file);
  if (!text) return fail("cannot be read");
  RewardFile parsed;
  std::string problem;
  if (FromJson(*text, parsed, &problem) != JsonReadStatus::Ok) return fail(problem);
  std::vector<Reward>& rewards = parsed.days;
  if (rewards.empty()) return fail("has no days");
  for (size_t i = 0; i < rewards.size(); ++i)
    if (rewards[i].reward < 0) return fail("day " + std::to_string(i + 1) + " has an amount below 0");
  return rewards;
}

}  // namespace sb
