#include "engine/log.h"

#include <cstdio>
#include <mutex>

namespace sb {
namespace {

// The log is the process's, not a game's: one stderr (or one capture) serves every game, and
// lines from games on other threads must not run into each other.
Log::Sink& CurrentSink() {
  static Log::Sink sink;
  return sink;
}

std::mutex& WriteLock() {
  static std::mutex lock;
  return lock;
}

const char* LevelTag(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::SetSink(Sink sink) { CurrentSink() = std::move(sink); }
void Log::ResetSink() { CurrentSink() = nullptr; }

void Log::Write(LogLevel level, std::string_view text) {
  std::lock_guard hold(WriteLock());
  if (const Sink& sink = CurrentSink()) {
    sink(level, text);
    return;
  }
  std::fprintf(stderr, "[%s] %.*s\n", LevelTag(level), static_cast<int>(text.size()), text.data());
}

}  // namespace sb
