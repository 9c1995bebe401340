/*
 * Turns setting texts and mode words into the values the simulated networks run on. FromSettings
 * begins with the struct's defaults and replaces what it can read; ApplyMode can then change one
 * value more.
 */
#include "sdk/ads/ad_inventory.h"

#include "engine/log.h"
#include "engine/number_text.h"
#include "engine/settings.h"

namespace sb {
namespace {

void ReadSeconds(const char* key, float& out) {
  std::string text = Settings::Get(key);
  float value = 0;
  // Both ends count, so 0 and 600 are accepted. On failure out is untouched, which is why the
  // message can print it as the value in use.
  if (text::ParseFloat(text, value) && value >= 0 && value <= 600)
    out = value;
  else
    Log::Error("Setting '" + std::string(key) + "' should be seconds (0 to 600), got \"" + text + "\"; using " +
               std::to_string(out));
}

}  // namespace

AdInventory AdInventory::FromSettings() {
  AdInventory inventory;
  std::string fill = Settings::Get("adFill");
  std::string outcome = Settings::Get("adShowOutcome");
  // ApplyMode also takes fail-show and skip, which would change the outcome and leave the fill
  // alone, so the fill words are checked first.
  if (fill == "ready" || fill == "never" || fill == "fail-load")
    inventory.ApplyMode(fill);
  else
    Log::Error("Setting 'adFill' is \"" + fill + "\"; using ready");
  if (outcome == "finish")
    inventory.outcome = AdOutcome::Finish;
  else if (outcome == "skip")
    inventory.outcome = AdOutcome::Skip;
  else if (outcome == "fail-show")
    inventory.outcome = AdOutcome::FailShow;
  else
    Log::Error("Setting 'adShowOutcome' is \"" + outcome + "\"; using finish");
  ReadSeconds("adLoadSeconds", inventory.loadSeconds);
  ReadSeconds("adVideoSeconds", inventory.videoSeconds);
  return inventory;
}

// Each word sets one field, so calls add up: skip, then never, leaves both in force.
bool AdInventory::ApplyMode(std::string_view mode) {
  if (mode == "ready")
    fill = AdFill::Ready;
  else if (mode == "never")
    fill = AdFill::Never;
  else if (mode == "fail-load")
    fill = AdFill::FailLoad;
  else if (mode == "fail-show")
    outcome = AdOutcome::FailShow;
  else if (mode == "skip")
    outcome = AdOutcome::Skip;
  else
    return false;
  return true;
}

}  // namespace sb
