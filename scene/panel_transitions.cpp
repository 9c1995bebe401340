#include "scene/panel_transitions.h"

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/transform.h"
#include "ui/pop_and_fade_trasition.h"
#include "ui/pop_up_pop_in_transition.h"
#include "ui/pop_up_transition.h"
#include "ui/ui_manger.h"

namespace sb {

namespace {

// The card starts at nothing so that the first opening grows it too.
void GrowCardOnOpen(GameObject* panel) {
  GameObject* card = panel->Find("Card");
  card->transform.localScale = Vec3::Zero();
  panel->AddComponent<PopUpTransition>()->gameObjects = {card};
}

}  // namespace

void AddPanelTransitions(UiManger* ui) {
  ui->errorRoot->AddComponent<PopAndFadeTrasition>();  // so the banner hides itself 2.6 s after it opens
  ui->playButton->gameObject().AddComponent<PopUpPopInTransition>();
  GrowCardOnOpen(ui->gameOverMenu);
  GrowCardOnOpen(ui->creditPanel);
}

}  // namespace sb
