/*
 * Parses the head of an HTTP request and writes out responses. ParseHead takes the request line,
 * the query, the header fields and the body's length in that order, and the first problem ends it
 * with a status and a reason through Refuse. It does not read the body, only says how long it will
 * be. Header names are stored in lower case and GetHeaderValue lowers the name it is asked for, so
 * their case does not matter.
 */
#include "server/http_message.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace sb::server {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values, which a plain char above 0x7F may be, hence the
  // cast.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

const char* Reason(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 202: return "Accepted";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    // Other codes get a phrase by their class: 204 gives OK, 500 gives Server Error.
    default: return status < 400 ? "OK" : status < 500 ? "Client Error" : "Server Error";
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Empty pairs are skipped and a name without = gets an empty value, so a=1&&b gives a as 1 and b
// as empty. One bad escape refuses the whole query.
bool ParseQuery(std::string_view query, std::map<std::string, std::string>& params) {
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    // npos + 1 wraps to 0, so without this test the last pair would be read forever.
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    // Only the first = splits: a=b=c is a with the value b=c.
    size_t eq = pair.find('=');
    auto name = DecodeQueryText(pair.substr(0, eq));
    auto value = DecodeQueryText(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
    if (!name || !value) return false;
    // emplace keeps the first value of a repeated name: a=1&a=2 gives 1.
    params.emplace(std::move(*name), std::move(*value));
  }
  return true;
}

// A method or header name: RFC 9110's token characters, nothing else.
bool IsToken(std::string_view s) {
  static constexpr std::string_view kMarks = "!#$%&'*+-.^_`|~";
  // all_of is true for an empty range, so emptiness is tested apart.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || kMarks.find(c) != std::string_view::npos;
  });
}

// NUL, CR, LF and the rest below space (a tab aside), and DEL.
bool HasControl(std::string_view s) {
  // Bytes above 0x7F pass, so UTF-8 text is let through.
  return std::any_of(s.begin(), s.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t') || u == 0x7F;
  });
}

ParsedHead Refuse(int status, std::string why) { return {std::nullopt, status, std::move(why)}; }

}  // namespace

// A header that is absent and one that is empty both give an empty string; where the difference
// matters, ask the headers map, as ParseHead does.
std::string HttpRequest::GetHeaderValue(const std::string& name) const {
  auto it = headers.find(Lower(name));
  return it == headers.end() ? "" : it->second;
}

std::string HttpRequest::GetParamValue(const std::string& name) const {
  auto it = params.find(name);
  return it == params.end() ? "" : it->second;
}

void HttpResponse::SetContent(std::string text, const std::string& type) {
  body = std::move(text);
  // A second call replaces the type along with the body, so the answer never carries two from
  // here.
  headers.erase(std::remove_if(headers.begin(), headers.end(), [](auto& h) { return h.first == "Content-Type"; }),
                headers.end());
  headers.emplace_back("Content-Type", type);
}

// Content-Length and Connection are written here from the body and keepAlive; a caller that set
// them as headers would send them twice.
std::string HttpResponse::Serialize(bool keepAlive) const {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
  for (const auto& [name, value] : headers) out += name + ": " + value + "\r\n";
  out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  return out + body;
}

// Plus is a space and %XX is one byte, so a%2Bb+c becomes a+b c. Nothing comes back when an escape
// is cut short or not hex.
std::optional<std::string> DecodeQueryText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] != '%') {
      out += text[i];
    } else {
      // Both digits must lie inside the text: %4 is refused (0 + 2 >= 2), while %41 gives 4 * 16 +
      // 1 = 65, the letter A.
      if (i + 2 >= text.size()) return std::nullopt;
      int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    }
  }
  return out;
}

ParsedHead ParseHead(std::string_view head) {
  // Without a line break the whole head is the request line: substr takes npos as up to the end,
  // and rest below starts empty.
  size_t lineEnd = head.find("\r\n");
  std::string_view line = head.substr(0, lineEnd);
  // Exactly METHOD SP TARGET SP VERSION: a space inside the target would make two readers of this
  // line disagree about where the path ends.
  size_t sp1 = line.find(' '), sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
  if (sp1 == std::string_view::npos || sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos)
    return Refuse(400, "the request line is not METHOD PATH VERSION");
  HttpRequest req;
  req.method = std::string(line.substr(0, sp1));
  // For GET /top?n=5 HTTP/1.1 the spaces are at 3 and 12, so the target is the 12 - 3 - 1 = 8
  // characters from 4.
  std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  std::string_view version = line.substr(sp2 + 1);
  if (!IsToken(req.method) || HasControl(target)) return Refuse(400, "the request line is not METHOD PATH VERSION");
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return Refuse(505, "only HTTP/1.0 and 1.1 are spoken here");
  if (target.empty() || target[0] != '/') return Refuse(400, "the path must start with /");
  size_t q = target.find('?');
  // The path stays as it was sent, percent escapes included; only the query's names and values are
  // decoded.
  req.path = std::string(target.substr(0, q));
  if (q != std::string_view::npos && !ParseQuery(target.substr(q + 1), req.params))
    return Refuse(400, "the query is not well formed");

  // Every field is read one way only: a message that two readers (a proxy before us, then us)
  // could split differently is refused rather than guessed at.
  size_t lengths = 0, hosts = 0;
  std::string_view rest = lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2);
  while (!rest.empty()) {
    size_t end = rest.find("\r\n");
    std::string_view field = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
    // The empty line ends the head, and whatever follows it is not looked at.
    if (field.empty()) break;
    if (field[0] == ' ' || field[0] == '\t') return Refuse(400, "a header is folded over lines");
    size_t colon = field.find(':');
    if (colon == std::string_view::npos || colon == 0) return Refuse(400, "a header line has no name");
    // Only the value is trimmed. A blank before the colon stays in the name, where IsToken refuses
    // it.
    std::string_view rawName = field.substr(0, colon), value = Trim(field.substr(colon + 1));
    if (!IsToken(rawName)) return Refuse(400, "a header name holds a space or a control character");
    if (HasControl(value)) return Refuse(400, "a header value holds a control character");
    std::string name = Lower(rawName);
    // Counted here because repeated fields are joined in the map below, which would hide that
    // there were two.
    lengths += name == "content-length";
    hosts += name == "host";
    auto [it, added] = req.headers.emplace(name, std::string(value));
    // A repeated field is one list, as if sent on one line.
    if (!added) it->second += ", " + std::string(value);
  }
  if (lengths > 1) return Refuse(400, "more than one Content-Length");
  if (hosts > 1) return Refuse(400, "more than one Host");
  if (version == "HTTP/1.1" && hosts == 0) return Refuse(400, "an HTTP/1.1 request needs a Host header");

  std::string connection = Lower(req.GetHeaderValue("Connection"));
  // HTTP/1.1 keeps the connection unless told to close; HTTP/1.0 closes it unless told to keep it.
  req.keepAlive = version == "HTTP/1.1" ? connection != "close" : connection == "keep-alive";
  // Only a counted body: a chunked one could grow past every cap before its end is seen.
  if (req.headers.count("transfer-encoding")) return Refuse(411, "send the body with a Content-Length");
  if (lengths == 1) {
    std::string length = req.GetHeaderValue("Content-Length");
    // The digits test refuses signs, blanks and a list such as 5, 5 sent in one field, which the
    // count above lets by. from_chars reports a number too large for contentLength through ec.
    bool digits = !length.empty() && length.find_first_not_of("0123456789") == std::string::npos;
    auto [ptr, ec] = std::from_chars(length.data(), length.data() + length.size(), req.contentLength);
    if (!digits || ec != std::errc() || ptr != length.data() + length.size())
      return Refuse(400, "the Content-Length is not a number");
  }
  // Status 0 goes with a parsed request; a refusal has a status and no request.
  return {std::move(req), 0, ""};
}

// Application/JSON; charset=UTF-8 passes, since case and outer blanks do not count. All text after
// the first semicolon is compared as one parameter, so a second one, or a semicolon with nothing
// after it, is refused.
bool IsJsonMediaType(std::string_view contentType) {
  size_t semicolon = contentType.find(';');
  if (Lower(Trim(contentType.substr(0, semicolon))) != "application/json") return false;
  if (semicolon == std::string_view::npos) return true;
  // One parameter, and only the charset JSON is written in.
  std::string parameter = Lower(Trim(contentType.substr(semicolon + 1)));
  return parameter == "charset=utf-8" || parameter == "charset=\"utf-8\"";
}

}  // namespace sb::server
