#pragma once
// `switchback catalogue generate N [--out DIR] [--seed S]`: fills N ball catalogue records (ids,
// distinct colours, rising prices) and writes each as DIR/ball_<id>.json (default DIR: the
// assets' balls folder).
#include <string>
#include <vector>

namespace sb {

// The arguments after "catalogue"; answers the process exit code.
int RunCatalogueCommand(const std::vector<std::string>& args);

}  // namespace sb
