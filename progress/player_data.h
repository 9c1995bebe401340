#pragma once
// The progress store: the diamond balance, the balls bought and the ball colour, kept in one
// JSON save file in the data folder and given to the ball when the scene starts.
#include <filesystem>

#include "platform/engine.h"
#include "progress/data.h"
#include "engine/world.h"

namespace sb {

class PlayerData : public Component {
 public:
  sb::Data data;
  uint32_t diamonds = 0;  // the working balance; always written together with data.diamonds
  MaterialPtr material;
  static WorldLocal<Ref<PlayerData>> instance;

  static PlayerData* Instance();
  sb::Data& Data() { return data; }
  MaterialPtr& Material() { return material; }

  void AddDiamonds(uint32_t earnedDiamond);
  // Spends when the balance suffices (and saves); otherwise changes nothing and answers false.
  bool CanSpendDiamonds(uint32_t diamond);
  void SaveData();
  sb::Data ReadData();

  static std::filesystem::path SavePath();

 protected:
  void Awake() override;
  void Start() override;
};

}  // namespace sb
