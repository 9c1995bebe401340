#include "server/cross_origin.h"

#include <algorithm>

namespace sb::server {

void CrossOrigin::Allow(const HttpRequest& req, HttpResponse& res) const {
  if (!Enabled()) return;
  // The answer differs by Origin, so a cache between must keep one per origin.
  res.SetHeader("Vary", "Origin");
  std::string origin = req.GetHeaderValue("Origin");
  if (std::find(origins_.begin(), origins_.end(), origin) == origins_.end()) return;
  res.SetHeader("Access-Control-Allow-Origin", origin);
  // Retry-After tells the page when to send again (429, 503).
  res.SetHeader("Access-Control-Expose-Headers", "Retry-After");
}

void CrossOrigin::Preflight(const HttpRequest& req, HttpResponse& res) const {
  res.status = 204;
  Allow(req, res);
  res.SetHeader("Access-Control-Allow-Methods", "GET, POST");
  res.SetHeader("Access-Control-Allow-Headers", "Content-Type");
  res.SetHeader("Access-Control-Max-Age", "600");
}

}  // namespace sb::server
