/*
 * Helpers that take the real scene to the points advert tests start from, a finished run or an
 * open shop, and read back the saved balance and the banner.
 */
#include "tests/ads/ads_fixture.h"

#include <nlohmann/json.hpp>

#include "gameplay/player_script.h"
#include "engine/math.h"
#include "engine/transform.h"
#include "ui/ui_manger.h"

namespace sb::test {

void AdsFixture::EndRunWith(uint32_t diamonds) {
  PressPlay();
  RunFrames(2);
  Player()->diamondNum = diamonds;
  Transform& ball = Player()->transform();
  // Shifts the ball sideways from wherever it is, then allows 120 frames for the death to
  // register.
  ball.SetPosition(ball.position() + Vec3{6, 0, 6});
  ASSERT_TRUE(RunUntilDead(120));
}

uint32_t AdsFixture::SavedDiamonds() const {
  // With exceptions off, text that does not parse yields a non-object, so the balance reads as 0.
  auto doc = nlohmann::json::parse(TempFolder::ReadText(SaveFile()), nullptr, false);
  return doc.is_object() ? doc.value("diamonds", 0u) : 0u;
}

std::string AdsFixture::Banner() const { return UiManger::Instance()->erroText->text; }

bool AdsFixture::BannerShown() const { return UiManger::Instance()->errorRoot->activeSelf(); }

void AdsFixture::OpenShop() {
  StartSession();
  ClickButton(Ui()->shopButton);
  RunFrames(30);
}

}  // namespace sb::test
