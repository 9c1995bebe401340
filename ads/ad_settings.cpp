/*
 * Fetches advert ids from the settings and logs an empty one once per key, using a shared set of
 * reported keys.
 */
#include "ads/ad_settings.h"

#include <set>

#include "platform/engine.h"
#include "engine/world.h"

namespace sb {
namespace {

std::set<std::string, std::less<>>& Reported() {
  static WorldLocal<std::set<std::string, std::less<>>> keys;
  return *keys;
}

}  // namespace

std::string AdSettings::Id(std::string_view key) {
  std::string value = Settings::Get(key);
  // A key already in the set makes second false, which keeps repeats quiet.
  if (value.empty() && Reported().emplace(key).second)
    Log::Error("Setting '" + std::string(key) + "' is empty: its adverts are left out");
  return value;
}

void AdSettings::ForgetReports() { Reported().clear(); }

}  // namespace sb
