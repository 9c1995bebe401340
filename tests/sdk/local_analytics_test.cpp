// Analytics on this machine: the readiness check, JSON lines in order, and the summary.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "engine/time.h"
#include "sdk/services/local_analytics.h"
#include "tests/engine/temp_folder.h"

namespace sb {
namespace {

// The status the check reports; the backend is gone (its worker joined) when this returns.
DependencyStatus CheckThenClose(std::unique_ptr<LocalAnalytics> analytics) {
  std::atomic<int> status{-1};
  analytics->CheckAndFixDependenciesAsync([&](DependencyStatus s) { status = static_cast<int>(s); });
  analytics.reset();
  return static_cast<DependencyStatus>(status.load());
}

TEST(LocalAnalyticsTest, EventsAreJsonLinesWithParametersInOrder) {
  test::TempFolder temp;
  Time::Reset();
  Time::SetWallClockStart(1700000000);
  std::filesystem::path file = temp / "data" / LocalAnalytics::kFileName;
  auto analytics = std::make_unique<LocalAnalytics>(file);
  analytics->LogEvent("spend_virtual_currency", {{"item_name", "3"}, {"value", int64_t{500}}, {"virtual_currency_name", "diamonds"}});
  analytics->LogEvent("tutorial_begin");
  analytics->LogEvent("tutorial_begin");
  EXPECT_EQ(CheckThenClose(std::move(analytics)), DependencyStatus::Available);
  std::string text = test::TempFolder::ReadText(file);
  EXPECT_EQ(text.substr(0, text.find('\n')),
            R"({"name":"spend_virtual_currency","parameters":{"item_name":"3","value":500,"virtual_currency_name":"diamonds"},"time":1700000000})");
  test::TempFolder::WriteText(file, text + "garbage\n");
  std::string summary;
  ASSERT_TRUE(LocalAnalytics::Summarize(file, summary));
  EXPECT_EQ(summary, "tutorial_begin 2\nspend_virtual_currency 1\nunreadable lines 1\n");
}

TEST(LocalAnalyticsTest, AFolderThatCannotBeWrittenFailsTheCheck) {
  test::TempFolder temp;
  test::TempFolder::WriteText(temp / "file", "x");
  auto analytics = std::make_unique<LocalAnalytics>(temp / "file" / "inside" / LocalAnalytics::kFileName);
  EXPECT_EQ(CheckThenClose(std::move(analytics)), DependencyStatus::UnavailablePermission);
}

}  // namespace
}  // namespace sb
