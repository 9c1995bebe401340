#include "progress/player_data.h"
#include "engine/data_folders.h"
#include "engine/file_system.h"
#include "engine/game_object.h"
#include "engine/instance.h"
#include "engine/json_file.h"
#include "engine/mesh_renderer.h"
#include "engine/ref.h"

#include <cstdint>

namespace sb {

WorldLocal<Ref<PlayerData>> PlayerData::instance;

PlayerData* PlayerData::Instance() { return FindInstance(*instance); }

std::filesystem::path PlayerData::SavePath() { return DataFolders::Data() / "PlayerData.json"; }

void PlayerData::Awake() {
  data = ReadData();
  if (auto* renderer = GetComponent<MeshRenderer>()) material = renderer->material;
}

void PlayerData::Start() {
  diamonds = data.diamonds;
  if (material) material->color = data.color;
}

void PlayerData::AddDiamonds(uint32_t earnedDiamond) {
  // Saturates: a balance at the type's top stays there instead of wrapping to a few diamonds.
  diamonds = earnedDiamond > UINT32_MAX - diamonds ? UINT32_MAX : diamonds + earnedDiamond;
  data.diamonds = diamonds;
}

bool PlayerData::CanSpendDiamonds(uint32_t diamond) {
  if (diamonds < diamond) return false;
  diamonds -= diamond;
  data.diamonds = diamonds;
  SaveData();
  return true;
}

void PlayerData::SaveData() { WriteJsonFile(SavePath(), data); }

sb::Data PlayerData::ReadData() {
  // A missing file is a first run; an unreadable one is logged and kept aside by the reader.
  sb::Data record;
  files::RemoveStaleTemps(SavePath());
  ReadJsonFile(SavePath(), record);
  return record;
}

}  // namespace sb
