#pragma once
// One fuzz target per fuzz_*.cpp file; each is a single line:
//   SB_FUZZ_TEXT(SaveFile) { sb::fuzz::RoundTrips<sb::Data>(text); }
// The body gets the input as text and aborts (via Expect) on anything that must not happen.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/json_record.h"
#include "engine/log.h"
#include "engine/world.h"

namespace sb::fuzz {

inline void Expect(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

// A record read from any text is written so that it reads back to the very same text.
template <class T>
void RoundTrips(std::string_view text) {
  T record{};
  if (FromJson(std::string(text), record) != JsonReadStatus::Ok) return;
  std::string written = ToJson(record);
  T again{};
  Expect(FromJson(written, again) == JsonReadStatus::Ok, "a written record does not read back");
  Expect(ToJson(again) == written, "a record changes on its way through the file");
}

}  // namespace sb::fuzz

// Logging is the game's business, not the fuzzer's: lines are dropped.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sb::Log::SetSink([](sb::LogLevel, std::string_view) {});
  return 0;
}

#define SB_FUZZ_TEXT(name)                                                         \
  static void name(std::string_view text);                                         \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {        \
    sb::World world; /* each input a clean game */                                 \
    sb::WorldScope scope(world);                                                   \
    name(std::string_view(reinterpret_cast<const char*>(data), size));             \
    return 0;                                                                      \
  }                                                                                \
  static void name(std::string_view text)
