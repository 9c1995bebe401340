/*
 * Reads the daily rewards from a JSON file and checks them as a whole: one bad day rejects the
 * full list, and Load then logs the reason and falls back to the built-in week, so its callers get
 * at least one day.
 */
#include "services/reward_list.h"

#include <string>
#include <utility>

#include "engine/file_system.h"
#include "engine/json_record.h"
#include "engine/log.h"
#include "engine/ui_image.h"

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

std::optional<std::vector<Reward>> RewardList::Parse(std::string_view text, std::string& problem) {
  RewardFile parsed;
  if (FromJson(text, parsed, &problem) != JsonReadStatus::Ok) return std::nullopt;
  std::vector<Reward>& rewards = parsed.days;
  if (rewards.empty()) {
    problem = "has no days";
    return std::nullopt;
  }
  for (size_t i = 0; i < rewards.size(); ++i) {
    // Zero is a valid amount. The message counts days from 1, so a bad entry at index 2 is
    // reported as day 3.
    if (rewards[i].reward >= 0) continue;
    problem = "day " + std::to_string(i + 1) + " has an amount below 0";
    return std::nullopt;
  }
  // The name is a reference into the parsed record, so without the move the whole vector would be
  // copied.
  return std::move(rewards);
}

std::vector<Reward> RewardList::Load(const std::filesystem::path& file) {
  auto fail = [&file](const std::string& problem) {
    Log::Error("Reward list " + file.string() + ": " + problem + "; using the built-in week");
    return BuiltIn();
  };
  std::optional<std::string> text = files::ReadAll(file);
  if (!text) return fail("cannot be read");
  std::string problem;
  std::optional<std::vector<Reward>> rewards = Parse(*text, problem);
  return rewards ? std::move(*rewards) : fail(problem);
}

}  // namespace sb
