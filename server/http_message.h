#pragma once
// One HTTP/1.1 request and its answer, as the leaderboard's handlers see them. The service reads
// a request whole (head and body) before a handler runs, so a handler never waits on a client.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sb::server {

struct HttpRequest {
  std::string method, path;  // path without its query
  std::map<std::string, std::string> params;   // the query, decoded
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string remoteAddr;
  std::string limitKey;  // what per-client limits count by: the IPv4 address, or the IPv6 /64
  std::vector<std::string> matches;  // the route's captures; [0] is the whole path
  bool keepAlive = true;
  size_t contentLength = 0;

  std::string GetHeaderValue(const std::string& name) const;
  bool HasParam(const std::string& name) const { return params.count(name) != 0; }
  std::string GetParamValue(const std::string& name) const;
};

struct HttpResponse {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;

  void SetContent(std::string text, const std::string& type);
  void SetHeader(std::string name, std::string value) { headers.emplace_back(std::move(name), std::move(value)); }
  // Status line, headers and body, ready to send.
  std::string Serialize(bool keepAlive) const;
};

// The head of a request (through its blank line). Nothing, with why in error, when it is not one
// this server takes: the message names the status to answer (400, 411, 505). Strict: a
// duplicate Content-Length or Host, a folded line, a space before a colon, a control character,
// or an HTTP/1.1 request without Host is refused, never guessed at.
struct ParsedHead {
  std::optional<HttpRequest> request;
  int status = 0;
  std::string error;
};
ParsedHead ParseHead(std::string_view head);

// Exactly application/json, with at most a UTF-8 charset parameter.
bool IsJsonMediaType(std::string_view contentType);

// %XX and '+' decoded; nothing when an escape is malformed.
std::optional<std::string> DecodeQueryText(std::string_view text);

}  // namespace sb::server
