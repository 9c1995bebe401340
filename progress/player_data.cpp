#include "progress/player_data.h"

namespace sb {

Ref<PlayerData> PlayerData::instance;

PlayerData* PlayerData::Instance() { return FindInstance(instance); }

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
  diamonds += earnedDiamond;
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
  ReadJsonFile(SavePath(), record);
  return record;
}

}  // namespace sb
