// The preference store's file: whatever it loads, it writes back in a form that loads the same.
#include "engine/preference_store.h"
#include "fuzz/fuzz_target.h"

SB_FUZZ_TEXT(PreferenceStore) {
  if (!sb::PlayerPrefs::LoadText(text)) return;
  std::string written = sb::PlayerPrefs::ToText();
  sb::fuzz::Expect(sb::PlayerPrefs::LoadText(written), "the written store does not load");
  sb::fuzz::Expect(sb::PlayerPrefs::ToText() == written, "the store changes on its way through the file");
}
