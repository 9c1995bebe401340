/*
 * Reads the ball records from the assets, orders them by cost and instantiates one shop entry per
 * record. Awake builds the list and Start populates from it, so the list must be complete by then.
 */
#include "progress/shop_manager.h"

#include <algorithm>

#include "progress/ball.h"
#include "engine/assets.h"
#include "engine/file_system.h"
#include "engine/game_object.h"
#include "engine/json_record.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace sb {

std::vector<BallDataPtr> ShopManager::LoadCatalogue() {
  std::vector<BallDataPtr> records;
  for (const auto& path : Assets::List("balls", ".json")) {
    auto record = std::make_shared<BallData>();
    std::optional<std::string> text = files::ReadAll(path, files::kMaxRecordBytes);
    // A file that could not be read counts as a parse error, so both failures take the same path
    // below.
    JsonReadStatus status = text ? FromJson(*text, *record) : JsonReadStatus::ParseError;
    if (status != JsonReadStatus::Ok) {
      // Shipped data is never renamed; the entry is left out and the others still show.
      Log::Error("Ball catalogue entry " + path.string() + " cannot be read; it is left out of the shop");
      continue;
    }
    records.push_back(record);
  }
  return records;
}

void ShopManager::Awake() {
  ballsData = LoadCatalogue();
  listOfBallData.insert(listOfBallData.end(), ballsData.begin(), ballsData.end());
  // The sort is not stable: records of equal cost may appear in either order.
  std::sort(listOfBallData.begin(), listOfBallData.end(),
            [](const BallDataPtr& a, const BallDataPtr& b) { return a->Cost() < b->Cost(); });
}

void ShopManager::PopulateShop(GameObject*) {
  for (const BallDataPtr& record : listOfBallData) {
    GameObject* entry = scene().Instantiate(entryTemplate, &shop->transform);
    // Assigned straight after instantiation because Ball::Start reads the price, id and picture
    // through ballData.
    if (Ball* ball = entry->GetComponentInChildren<Ball>(true)) ball->ballData = record;
  }
}

}  // namespace sb
