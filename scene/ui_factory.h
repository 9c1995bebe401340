#pragma once
// Small builders for the user-interface objects the scene is made of, so the layout code reads
// as a list of widgets with their editor values.
#include <string>

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "engine/ui_button.h"
#include "engine/ui_text.h"

namespace sb::ui_factory {

struct Placement {
  Vec2 anchor{0.5f, 0.5f};  // point of the parent the object hangs from
  Vec2 position;            // offset of the object's centre from that point, in canvas units
  Vec2 size{100, 100};
};

GameObject* Panel(Scene& s, Transform* parent, std::string name, Color color);
GameObject* Box(Scene& s, Transform* parent, std::string name, Placement p, Color color, float cornerRadius = 0);
Text* Label(Scene& s, Transform* parent, std::string name, std::string text, Placement p, float fontSize,
            Color color = Color::White());
// A strip along the top of the parent, no wider than a tall phone's screen is: what sits in its
// corners stays near the middle of a landscape screen.
GameObject* TopBar(Scene& s, Transform* parent, std::string name);
inline constexpr float kTopBarMaxWidth = 1500;
Button* MakeButton(Scene& s, Transform* parent, std::string name, std::string label, Placement p, Color color,
                   float fontSize = 64);

}  // namespace sb::ui_factory
