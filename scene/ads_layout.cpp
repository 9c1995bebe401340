/*
 * Builds the advert side of the main scene and the templates for simulated adverts. BuildAds puts
 * the driving components on one object, then adds buttons to the shop and game-over cards, which
 * must already exist because the lookups are used unchecked. One pacing object is shared by the
 * interstitial script and the game-over moment, and a hook on the menu lets that moment come
 * before a retry. The two templates stand apart from this: each returns a function that builds its
 * own canvas when it is run.
 */
#include "scene/ads_layout.h"

#include "ads/ad_settings.h"
#include "ads/double_diamond_reward_ad_button.h"
#include "ads/double_diamond_rewarded_admob.h"
#include "ads/initialize_ads_script.h"
#include "ads/interstitial_ads_script.h"
#include "ads/rewarded_ad_button_admob.h"
#include "ads/rewarded_ads_button.h"
#include "ads/interstitial_moment.h"
#include "ads/interstitial_pacing.h"
#include "ads/simple_banner_ad.h"
#include "ads/simple_interstitial_ad.h"
#include "platform/unit_ads.h"
#include "progress/player_data.h"
#include "scene/ui_factory.h"
#include "scene/ui_palette.h"
#include "sdk/ads/ad_screen.h"
#include "ui/ui_manger.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "engine/ui_button.h"
#include "engine/ui_canvas.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_text.h"
#include "engine/file_system.h"

namespace sb {

using namespace ui_factory;
using namespace palette;

namespace {

// Alpha 250 of 255 leaves the panel beneath faintly visible.
const Color kAdBackdrop = Color::FromBytes(28, 30, 44, 250);
const Color kAdStripe = Color::FromBytes(250, 200, 60, 255);
const Color kBannerColor = Color::FromBytes(250, 200, 60, 255);

// A canvas of its own lets an advert be ordered against other canvases by number: the full-screen
// advert's 1000 puts it above the banner's 500.
GameObject* CanvasRoot(Scene& s, const char* name, int sortingOrder) {
  GameObject* o = s.CreateObject(name);
  o->AddComponent<RectTransform>();
  o->AddComponent<Canvas>()->sortingOrder = sortingOrder;
  return o;
}

bool TestMode() { return AdSettings::TestMode(); }

// The two 30-diamond videos flank the shop's Close button, where a refused purchase is seen.
void BuildShopVideos(Scene& s, PlayerData* playerData) {
  Transform* card = &s.FindObjectByName("ShopPanel")->Find("Card")->transform;
  // A placement reads as anchor, offset from it, then size. At 340 either side of the card's
  // middle and 250 wide, the two buttons leave the 430 units from -215 to 215 free between them.
  Button* a = MakeButton(s, card, "RewardedVideoButton", "VIDEO +30", {{0.5f, 0}, {-340, 110}, {250, 130}}, kWarm, 42);
  auto* placement = a->gameObject().AddComponent<RewardedAdsButton>();
  placement->playerData = playerData;
  placement->isTesting = TestMode();
  Button* b = MakeButton(s, card, "RewardedAdmobButton", "MORE +30", {{0.5f, 0}, {340, 110}, {250, 130}}, kWarm, 42);
  b->gameObject().AddComponent<RewardedAdButtonAdmob>()->playerData = playerData;
}

// One doubling offer: its button, with a message above and the seconds left beside it.
template <class Offer>
Offer* BuildOffer(Scene& s, Transform* card, const char* name, float x, const char* message, bool countdownShown) {
  // With x at -240 and 180 and a width of 300, the offers span -390 to -90 and 30 to 330. The
  // first one's countdown, centred 45 past its right edge and 80 wide, fits in the 120-unit gap.
  Button* button = MakeButton(s, card, name, "DOUBLE", {{0.5f, 0}, {x, 80}, {300, 110}}, kAccent, 52);
  Transform* b = &button->transform();
  // Two lines' room above the button: the message wraps where text is raised to the smallest
  // readable size.
  Text* messageText = Label(s, b, "Message", message, {{0.5f, 1}, {20, 70}, {400, 130}}, 34, kInk);
  Text* countdownText = Label(s, b, "Countdown", "5", {{1, 0.5f}, {45, 0}, {80, 90}}, 64, kWarm);
  // The message starts hidden, and the countdown does too unless asked for. Both pointers are
  // handed to the offer below, so it can reach them while they are inactive.
  messageText->gameObject().SetActive(false);
  countdownText->gameObject().SetActive(countdownShown);
  auto* offer = button->gameObject().AddComponent<Offer>();
  offer->messageText = messageText;
  offer->countdownText = countdownText;
  return offer;
}

void BuildDoublingOffers(Scene& s, UiManger* ui, PlayerData* playerData) {
  Transform* card = &ui->gameOverMenu->Find("Card")->transform;
  auto* placement = BuildOffer<DoubleDiamondRewardAdButton>(s, card, "DoubleDiamondButton", -240,
                                                            "Double your diamonds!", true);
  placement->playerData = playerData;
  placement->isTesting = TestMode();
  BuildOffer<DoubleDiamondRewardedAdmob>(s, card, "DoubleDiamondAdmobButton", 180, "Or with this video!", false)
      ->playerData = playerData;
}

void BuildScreenWidgets(Scene& s, GameObject* root, AdScreen* screen) {
  GameObject* panel = Panel(s, &root->transform, "Backdrop", kAdBackdrop);
  Transform* p = &panel->transform;
  Box(s, p, "Stripe", {{0.5f, 1}, {0, -150}, {1080, 200}}, kAdStripe);
  Label(s, p, "Title", "SIMULATED ADVERT", {{0.5f, 1}, {0, -150}, {1040, 160}}, 100, kInk);
  // Skip and Close sit in the band below the menu's top row where no panel under an advert has a
  // button (Play, Retry, the doubling offers and the shop's grid all lie lower): a press meant
  // for the panel, made as the advert opens, cannot end it.
  const Placement answer{{0.5f, 1}, {0, -400}, {480, 160}};
  // Both buttons take the same rectangle, so showing them together would stack one on the other.
  // Nothing here hides either; the screen component gets both pointers.
  screen->skipButton = MakeButton(s, p, "SkipButton", "SKIP", answer, kWarm, 72);
  screen->closeButton = MakeButton(s, p, "CloseButton", "CLOSE", answer, kAccent, 72);
  Label(s, p, "Note", "A stand-in for a real advert network", {{0.5f, 1}, {0, -580}, {1000, 70}}, 44);
  screen->captionText = Label(s, p, "Caption", "", {{0.5f, 1}, {0, -670}, {1000, 70}}, 44);
  Box(s, p, "Dial", {{0.5f, 0.5f}, {0, -60}, {360, 360}}, kAccent, 180);
  // Sized so "Video over", on two lines, stays within the dial.
  screen->countdownText = Label(s, p, "Countdown", "", {{0.5f, 0.5f}, {0, -60}, {360, 360}}, 120);
}

}  // namespace

void BuildAds(Scene& s, UiManger* ui, PlayerData* playerData) {
  GameObject* o = s.CreateObject("Ads");
  o->AddComponent<InitializeAdsScript>()->isTesting = TestMode();
  // The second argument tells whether a save file exists at this moment, that is, whether the
  // player has left progress from before.
  InterstitialPacing* pacing = InterstitialPacing::ForLaunch(s, files::Exists(PlayerData::SavePath()));
  o->AddComponent<InterstitialAdsScript>()->pacing = pacing;
  o->AddComponent<SimpleBannerAd>();
  auto* interstitial = o->AddComponent<SimpleInterstitialAd>();
  auto* moment = ui->gameOverMenu->AddComponent<InterstitialMoment>();
  moment->interstitial = interstitial;
  moment->pacing = pacing;
  // The hook holds a plain pointer to the moment, which belongs to the game-over menu, so it must
  // not be called once that menu is gone. The retry itself is moved into TakeLeave, which then
  // holds the means to go on with it.
  ui->beforeRetry = [moment](std::function<void()> retry) { return moment->TakeLeave(std::move(retry)); };
  BuildShopVideos(s, playerData);
  BuildDoublingOffers(s, ui, playerData);
}

Template AdScreenTemplate() {
  // Nothing is captured, so the function can be kept and run in whichever scene it is given, long
  // after this call has returned.
  return [](Scene& s) {
    GameObject* root = CanvasRoot(s, "SimulatedAdvert", 1000);
    auto* screen = root->AddComponent<AdScreen>();
    BuildScreenWidgets(s, root, screen);
    return root;
  };
}

Template BannerTemplate() {
  return [](Scene& s) {
    GameObject* root = CanvasRoot(s, "SimulatedBanner", 500);
    AdSize size = AdSize::Banner();
    // At 1080 / 411, about 2.628 units per dp, 320 x 50 becomes about 841 x 131. The strip is
    // placed by its centre, so raising it by half its height, about 66, rests its lower edge on
    // the screen's.
    Vec2 strip{size.width * kLayoutUnitsPerDp, size.height * kLayoutUnitsPerDp};
    GameObject* box = Box(s, &root->transform, "Strip", {{0.5f, 0}, {0, strip.y / 2}, strip}, kBannerColor);
    Label(s, &box->transform, "Text", "Simulated banner 320 x 50", {{0.5f, 0.5f}, {0, 0}, strip}, 44, kInk);
    return root;
  };
}

}  // namespace sb
