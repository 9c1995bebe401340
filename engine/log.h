#pragma once
// Diagnostics of the whole program. Lines go to stderr unless a sink is installed (tests do).
#include <functional>
#include <string_view>

namespace sb {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);

  // A null sink restores the default (stderr).
  static void SetSink(Sink sink);
  static void ResetSink();

 private:
  static void Write(LogLevel level, std::string_view text);
};

}  // namespace sb
