// What the simulated networks offer, from the build's settings and a front end's --ads mode.
#include <gtest/gtest.h>

#include "engine/settings.h"
#include "sdk/ads/ad_inventory.h"
#include "tests/engine/log_capture.h"
#include "engine/log.h"

namespace sb::test {
namespace {

class AdInventoryTest : public testing::Test {
 protected:
  // Settings are shared by the whole process, so they are put back even when an assertion ends the
  // test early.
  ~AdInventoryTest() override { Settings::Reset(); }
  LogCapture log;
};

TEST_F(AdInventoryTest, TheDefaultsFillAfterASecondAndPlayFiveSecondVideosToTheEnd) {
  Settings::Reset();
  AdInventory inventory = AdInventory::FromSettings();
  EXPECT_EQ(inventory.fill, AdFill::Ready);
  EXPECT_EQ(inventory.outcome, AdOutcome::Finish);
  EXPECT_FLOAT_EQ(inventory.loadSeconds, 1);
  EXPECT_FLOAT_EQ(inventory.videoSeconds, 5);
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(AdInventoryTest, SettingsChooseAndBadValuesKeepTheDefaultWithAnErrorNamingTheSetting) {
  Settings::Set("adFill", "fail-load");
  Settings::Set("adShowOutcome", "skip");
  Settings::Set("adVideoSeconds", "2.5");
  Settings::Set("adLoadSeconds", "soon");
  AdInventory inventory = AdInventory::FromSettings();
  EXPECT_EQ(inventory.fill, AdFill::FailLoad);
  EXPECT_EQ(inventory.outcome, AdOutcome::Skip);
  EXPECT_FLOAT_EQ(inventory.videoSeconds, 2.5f);
  EXPECT_FLOAT_EQ(inventory.loadSeconds, 1);
  // One error in all: the three values that can be read log nothing.
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.Has(LogLevel::Error, {"adLoadSeconds", "soon"}));

  // The settings from the first half still stand, so adLoadSeconds is read as a bad value again
  // and a count would no longer single out the new errors.
  Settings::Set("adFill", "skip");  // a show outcome is no fill
  Settings::Set("adShowOutcome", "maybe");
  // Builds a new inventory, so a bad value falls back to the default and not to the FailLoad and
  // Skip read before.
  inventory = AdInventory::FromSettings();
  EXPECT_EQ(inventory.fill, AdFill::Ready);
  EXPECT_EQ(inventory.outcome, AdOutcome::Finish);
  EXPECT_TRUE(log.Has(LogLevel::Error, {"adFill"}));
  EXPECT_TRUE(log.Has(LogLevel::Error, {"adShowOutcome"}));
}

TEST_F(AdInventoryTest, EachModeChangesOneThing) {
  struct Case {
    const char* mode;
    AdFill fill;
    AdOutcome outcome;
  };
  // never and fail-load act on the fill, fail-show and skip on the outcome; the other field keeps
  // its default.
  const Case cases[] = {{"ready", AdFill::Ready, AdOutcome::Finish},
                        {"never", AdFill::Never, AdOutcome::Finish},
                        {"fail-load", AdFill::FailLoad, AdOutcome::Finish},
                        {"fail-show", AdFill::Ready, AdOutcome::FailShow},
                        {"skip", AdFill::Ready, AdOutcome::Skip}};
  for (const Case& c : cases) {
    // A new inventory for each case, so no mode can leave its mark on the next.
    AdInventory inventory;
    ASSERT_TRUE(inventory.ApplyMode(c.mode)) << c.mode;
    EXPECT_EQ(inventory.fill, c.fill) << c.mode;
    EXPECT_EQ(inventory.outcome, c.outcome) << c.mode;
  }
  AdInventory inventory;
  EXPECT_FALSE(inventory.ApplyMode("sometimes"));
}

}  // namespace
}  // namespace sb::test
