#pragma once
// Lets the scripts of the web pages the operator names call the API from their own origin: the
// page that plays the game is rarely served by the leaderboard server itself. A browser asks first
// (a preflight OPTIONS) before it posts JSON, and reads an answer only when it names the page's
// origin. No origins named: no answer names one, and browsers keep every page's scripts out.
#include <string>
#include <vector>

#include "server/http_message.h"

namespace sb::server {

class CrossOrigin {
 public:
  explicit CrossOrigin(std::vector<std::string> origins) : origins_(std::move(origins)) {}

  bool Enabled() const { return !origins_.empty(); }
  // Names the request's origin in the answer when it is one of the allowed.
  void Allow(const HttpRequest& req, HttpResponse& res) const;
  // The answer to a preflight: 204, what may be sent, and for how long the browser may keep it.
  void Preflight(const HttpRequest& req, HttpResponse& res) const;

 private:
  std::vector<std::string> origins_;
};

}  // namespace sb::server
