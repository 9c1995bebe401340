#pragma once
// Collects log lines for the lifetime of a test.
#include <string>
#include <string_view>
#include <vector>

#include "engine/log.h"

namespace sb::test {

class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };

  LogCapture() {
    Log::SetSink([this](LogLevel level, std::string_view text) { lines.push_back({level, std::string(text)}); });
  }
  ~LogCapture() { Log::ResetSink(); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  size_t Count(LogLevel level) const {
    size_t n = 0;
    for (const Line& line : lines) n += line.level == level;
    return n;
  }
  // True when some line of that level contains every piece.
  bool Has(LogLevel level, std::initializer_list<std::string_view> pieces) const {
    for (const Line& line : lines) {
      if (line.level != level) continue;
      bool all = true;
      for (std::string_view piece : pieces) all = all && line.text.find(piece) != std::string::npos;
      if (all) return true;
    }
    return false;
  }

  std::vector<Line> lines;
};

}  // namespace sb::test
