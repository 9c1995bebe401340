#pragma once
// The user interface of the scene: HUD, main menu, game-over panel, banner and credit panel.
namespace sb {

class Scene;
class UiManger;

UiManger* BuildUserInterface(Scene& scene);

}  // namespace sb
