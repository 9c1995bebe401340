/*
 * Picks the data and cache folders and creates them when asked for. Overrides from Configure are
 * held through WorldLocal, and each call to Data or Cache resolves its folder afresh, so a changed
 * override or environment variable takes effect on the next call.
 */
#include "engine/data_folders.h"
#include "engine/world.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "engine/file_system.h"
#include "engine/log.h"

namespace sb {
namespace fs = std::filesystem;
namespace {

struct Overrides {
  std::optional<fs::path> data, cache;
};

Overrides& CurrentOverrides() {
  static WorldLocal<Overrides> overrides;
  return *overrides;
}

std::optional<fs::path> Env(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to nothing counts as unset.
  if (!value || !*value) return std::nullopt;
  return fs::path(value);
}

struct FolderRule {
  const char* ownVar;        // our own environment override
  const char* xdgVar;        // the XDG base folder
  const char* homeFallback;  // under $HOME when the XDG variable is unset
};

fs::path Resolve(const std::optional<fs::path>& flag, const FolderRule& rule) {
  // The flag and our own variable name the folder itself; the shared bases below get "switchback"
  // added, so XDG_CACHE_HOME=/x gives /x/switchback.
  if (flag && !flag->empty()) return *flag;
  if (auto own = Env(rule.ownVar)) return *own;
  // XDG says relative base folders are invalid and must be ignored.
  if (auto xdg = Env(rule.xdgVar); xdg && xdg->is_absolute()) return *xdg / "switchback";
  if (auto home = Env("HOME")) return *home / rule.homeFallback / "switchback";
  Log::Warning("HOME is not set: keeping data under the current folder");
  return fs::path(rule.homeFallback) / "switchback";
}

fs::path Ensure(fs::path folder) {
  // An in-memory folder needs no directory on disk.
  if (files::InMemory(folder)) return folder;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    // A failure is only logged: the caller still gets the path, and may find no folder there.
    if (ec) Log::Error("Cannot create folder " + folder.string() + ": " + ec.message());
  }
  return folder;
}

}  // namespace

void DataFolders::Configure(std::optional<fs::path> dataDir, std::optional<fs::path> cacheDir) {
  CurrentOverrides() = {std::move(dataDir), std::move(cacheDir)};
}

fs::path DataFolders::Data() {
  return Ensure(Resolve(CurrentOverrides().data, {"SWITCHBACK_DATA_DIR", "XDG_DATA_HOME", ".local/share"}));
}

fs::path DataFolders::Cache() {
  return Ensure(Resolve(CurrentOverrides().cache, {"SWITCHBACK_CACHE_DIR", "XDG_CACHE_HOME", ".cache"}));
}

void DataFolders::Reset() { CurrentOverrides() = {}; }

}  // namespace sb
