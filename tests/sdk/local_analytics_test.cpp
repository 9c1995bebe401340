// Analytics on this machine: the readiness check, JSON lines in order, and the summary.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "engine/time.h"
#include "engine/world.h"
#include "sdk/services/local_analytics.h"
#include "tests/engine/log_capture.h"
#include "tests/engine/temp_folder.h"
#include "engine/log.h"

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

struct NotAFileCase {
  const char* name;
  void (*make)(const std::filesystem::path& at);
};

class NotAFileTest : public testing::TestWithParam<NotAFileCase> {};

// Something other than a regular file where the events go: refused at once, said once, never waited on.
TEST_P(NotAFileTest, IsRefusedWithoutWaiting) {
  test::TempFolder temp;
  test::LogCapture log;
  std::filesystem::path file = temp / LocalAnalytics::kFileName;
  GetParam().make(file);
  auto result = std::make_shared<std::promise<DependencyStatus>>();
  std::future<DependencyStatus> status = result->get_future();
  // On a thread of its own, so an open that waits for a reader fails this test instead of hanging it.
  std::thread(InThisWorld([file, result] {
    auto analytics = std::make_unique<LocalAnalytics>(file);
    analytics->LogEvent("app_open");
    analytics->LogEvent("app_open");
    result->set_value(CheckThenClose(std::move(analytics)));
  })).detach();
  ASSERT_EQ(status.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "still waiting on " << file;
  EXPECT_EQ(status.get(), DependencyStatus::UnavailablePermission);
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.Has(LogLevel::Error, {"cannot append", "not a regular file"}));
}

INSTANTIATE_TEST_SUITE_P(InPlaceOfTheFile, NotAFileTest,
                         testing::Values(NotAFileCase{"APipe", [](const std::filesystem::path& at) { ::mkfifo(at.c_str(), 0600); }},
                                         NotAFileCase{"AFolder", [](const std::filesystem::path& at) { std::filesystem::create_directory(at); }}),
                         [](const testing::TestParamInfo<NotAFileCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace sb
