#pragma once
// The real scene with both advert networks replaced by scripted fakes.
#include <cstdint>
#include <string>

#include "tests/support/fake_placement_ads.h"
#include "tests/support/fake_unit_ads.h"
#include "tests/support/game_fixture.h"
#include "engine/game_object.h"
#include "engine/scene.h"

namespace sb::test {

class AdsFixture : public RunFixture {
 protected:
  ~AdsFixture() override { session.reset(); }

  // Ends a run holding so many diamonds: the ball is pushed off the path.
  void EndRunWith(uint32_t diamonds);
  // The balance as the save file holds it.
  uint32_t SavedDiamonds() const;
  std::string Banner() const;
  bool BannerShown() const;
  GameObject* Named(const char* name) { return Session().scene().FindObjectByName(name); }
  void OpenShop();

  FakePlacementAds placement;
  FakeUnitAds units;
};

}  // namespace sb::test
