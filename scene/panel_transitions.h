#pragma once
// Which transition each menu object carries: the message banner pops in and switches itself off,
// the play button breathes, and the game-over and credit cards grow when their panels open.
namespace sb {

class UiManger;

void AddPanelTransitions(UiManger* ui);

}  // namespace sb
