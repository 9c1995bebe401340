#pragma once
// The game's one scene, assembled in code with every value an editor would have set.
#include <string>

namespace sb {

class Scene;

inline constexpr const char* kMainSceneName = "Main";

void BuildMainScene(Scene& scene);
// Registers the scene by name and loads it.
void LoadMainScene(Scene& scene);

}  // namespace sb
