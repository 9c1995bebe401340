// Every test runs in a World of its own, made before its fixture and gone after it: a test starts
// from a clean game whatever the tests before it left behind, with no reset lists to keep.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/world.h"

namespace sb::test {
namespace {

class WorldPerTest : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo&) override {
    world_ = std::make_unique<World>();
    scope_.emplace(*world_);
  }
  void OnTestEnd(const testing::TestInfo&) override {
    scope_.reset();
    world_.reset();
  }

 private:
  std::unique_ptr<World> world_;
  std::optional<WorldScope> scope_;
};

[[maybe_unused]] const bool kInstalled = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new WorldPerTest);
  return true;
}();

}  // namespace
}  // namespace sb::test
