#pragma once
// `switchback analytics` and `switchback notifications`: what the local services have kept.
#include <string>
#include <vector>

namespace sb {

// Counts per analytics event in the data folder's event file.
int RunAnalyticsCommand(const std::vector<std::string>& args);
// The pending reminder notifications, soonest first.
int RunNotificationsCommand(const std::vector<std::string>& args);

}  // namespace sb
