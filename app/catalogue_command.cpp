/*
 * Runs the catalogue command: parses the arguments, generates N ball records and writes each to
 * its own JSON file. Parse reports wrong arguments and yields nothing; Generate seeds the random
 * generator and runs BallGenerator over blank records. The exit code is 0 for success or help, 2
 * for wrong arguments and 1 for a failed write.
 */
#include "app/catalogue_command.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>

#include "engine/assets.h"
#include "engine/file_system.h"
#include "engine/json_record.h"
#include "engine/random.h"
#include "progress/ball_generator.h"

namespace sb {

namespace {

constexpr const char* kUsage = "usage: switchback catalogue generate N [--out DIR] [--seed S]\n";
constexpr const char* kSpriteName = "ball";  // the window draws it as a disc tinted with the colour

struct CatalogueOptions {
  int32_t count = 0;
  std::filesystem::path out;
  int32_t seed = 0;
};

template <class T>
bool Number(const std::string& text, T& out) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // from_chars stops at the first character that does not fit, so the pointer test rejects "12x";
  // a value too large for T sets ec.
  return !text.empty() && ec == std::errc() && ptr == text.data() + text.size();
}

// Returning nullopt lets Parse report a mistake and give up in a single return statement.
std::nullopt_t Reject(const std::string& message) {
  std::fprintf(stderr, "switchback catalogue: %s\n%s", message.c_str(), kUsage);
  return std::nullopt;
}

// Nothing when the arguments are wrong (already reported).
std::optional<CatalogueOptions> Parse(const std::vector<std::string>& args) {
  CatalogueOptions o;
  o.out = Assets::Path("balls");
  // The default seed is the current time cut to 32 bits; the closing message prints it, so it can
  // be given to --seed later.
  o.seed = static_cast<int32_t>(std::time(nullptr));
  if (args.size() < 2 || args[0] != "generate") return Reject("expected: generate N");
  if (!Number(args[1], o.count) || o.count < 0) return Reject("N must be a whole number, 0 or more");
  // Options come in pairs: in "generate 5 --seed 7", i = 2 is the name and args[3] its value. When
  // an option is repeated, the last one counts.
  for (size_t i = 2; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) return Reject(args[i] + " needs a value");
    const std::string& value = args[i + 1];
    if (args[i] == "--out") {
      o.out = value;
    } else if (args[i] == "--seed") {
      if (!Number(value, o.seed)) return Reject("--seed takes a 32-bit integer");
    } else {
      return Reject("unknown option " + args[i]);
    }
  }
  return o;
}

std::vector<BallDataPtr> Generate(const CatalogueOptions& o) {
  Random::InitState(o.seed);
  BallGenerator generator;
  for (int32_t i = 0; i < o.count; ++i) {
    auto record = std::make_shared<BallData>();
    record->sprite.name = kSpriteName;
    generator.ballDatas.push_back(record);
  }
  generator.DoSomething();
  return generator.ballDatas;
}

}  // namespace

int RunCatalogueCommand(const std::vector<std::string>& args) {
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::printf("%s", kUsage);
    return 0;
  }
  std::optional<CatalogueOptions> options = Parse(args);
  if (!options) return 2;
  int written = 0;
  for (const BallDataPtr& record : Generate(*options)) {
    std::filesystem::path file = options->out / ("ball_" + record->Id() + ".json");
    // Each file is replaced in one step, so an interrupted run never leaves half a record.
    if (!files::WriteAtomic(file, ToJson(*record) + "\n")) {
      std::fprintf(stderr, "switchback catalogue: cannot write %s\n", file.string().c_str());
      // Stops at the first failure; records written before it stay on disk.
      return 1;
    }
    ++written;
  }
  std::printf("wrote %d ball records to %s (seed %d)\n", written, options->out.string().c_str(), options->seed);
  return 0;
}

}  // namespace sb
