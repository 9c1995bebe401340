#pragma once
// `switchback sim --runs N --jobs J`: N games to their end (seeds S, S+1, ...) on J threads. Each
// prints the summary the same game prints alone, in seed order; a last line sums the batch up.
// Every game starts from the data folder as the batch found it, kept in the game's World's memory
// (as a re-play's is), so a batch writes nothing to disk and no game sees another's best score or
// balance.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "sim/sim_options.h"

namespace sb {

class SimBatch {
 public:
  explicit SimBatch(SimOptions options);
  // Plays every game and writes the lines; 0, or 1 when the data folder cannot be read.
  int Run(std::FILE* out);
  // The batch's last line, from the games' summaries.
  static std::string Totals(const std::vector<std::string>& summaries);

 private:
  std::string PlayOne(size_t k, const std::map<std::filesystem::path, std::string>& snapshot) const;

  SimOptions options_;
};

}  // namespace sb
