/*
 * Copies a signing key out of a data folder into a file, or from a file into a data folder. Parse
 * turns the arguments into KeyOptions, and RunCommand deals with bad arguments and --help before
 * the lambda touches a folder. The lambda settles the data folder first, then takes the export or
 * import path; either one ends in a line on stdout or in fail with the reason.
 */
#include "app/key_command.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "app/command_checks.h"
#include "engine/data_folders.h"
#include "signing/signing_key.h"

namespace sb {

namespace {

const char* kUsage =
    "Usage: switchback key export FILE [--data-dir DIR]\n"
    "       switchback key import FILE [--data-dir DIR]\n"
    "  export writes the data folder's signing key to FILE, a new file only its owner can read; keep\n"
    "  it safe: whoever holds it signs as you, under your leaderboard name.\n"
    "  import makes the key in FILE the data folder's: its runs are then played and signed as those of\n"
    "  the installation the key came from. A different key there before is kept beside it\n"
    "  (signing_key.replaced).\n"
    "  --data-dir DIR  the data folder (default: the game's)\n";

struct KeyOptions {
  std::string action, file;
  std::optional<std::filesystem::path> dataDir;
  bool help = false;
};

std::optional<KeyOptions> Parse(const std::vector<std::string>& args, std::string& error) {
  KeyOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--data-dir") {
      if (i + 1 == args.size()) {
        error = "--data-dir needs a value";
        return std::nullopt;
      }
      // Steps over the value as well, so that the folder is not read again as the action or the
      // key file.
      o.dataDir = args[++i];
    } else if (o.action.empty() && (a == "export" || a == "import")) {
      // The action must come before the file. Once it is set, the same word is a file name: `key
      // export export` writes to a file called export.
      o.action = a;
    } else if (!o.action.empty() && o.file.empty() && a.rfind("--", 0) != 0) {
      o.file = a;
    } else {
      error = "unknown argument \"" + a + "\"";
      return std::nullopt;
    }
  }
  if (!o.help && o.action.empty()) error = "say export or import";
  else if (!o.help && o.file.empty()) error = "no key file given";
  // An empty optional makes RunCommand print error and exit with status 2, so error must be filled
  // on each refusal.
  return error.empty() ? std::optional(o) : std::nullopt;
}

}  // namespace

int RunKeyCommand(const std::vector<std::string>& args) {
  return RunCommand("key", kUsage, args, Parse, [](const KeyOptions& o, const CommandFail& fail) {
    // Configure comes before Data(), which is then asked for the folder just chosen; without
    // --data-dir it is handed nullopt.
    DataFolders::Configure(o.dataDir, std::nullopt);
    std::filesystem::path dataDir = DataFolders::Data();
    std::string error;
    if (o.action == "export") {
      std::optional<SigningKey> key = SigningKey::LoadOrCreate(dataDir, &error);
      if (!key) return fail("no signing key in " + dataDir.string() + ": " + error);
      if (!key->Export(o.file, &error)) return fail(error);
      std::printf("the signing key of %s is in %s (readable by you alone): keep it safe\n", dataDir.c_str(),
                  o.file.c_str());
      return 0;
    }
    if (!SigningKey::Import(o.file, dataDir, &error)) return fail(error);
    std::printf("%s now signs with the key from %s\n", dataDir.c_str(), o.file.c_str());
    return 0;
  });
}

}  // namespace sb
