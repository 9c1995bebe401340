/*
 * Passes a web address to xdg-open, or to a handler set in its place, once the address has passed
 * a check. Open runs IsOpenable first, so neither the handler nor the child process is given a URL
 * that failed it. The handler and the list of running children are WorldLocal, so both need a
 * current World and belong to one game.
 */
#include "engine/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/world.h"

extern char** environ;

namespace sb {
namespace {

UrlOpener::Handler& CurrentHandler() {
  static WorldLocal<UrlOpener::Handler> handler;
  return *handler;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(b)) == a; });
}

bool IsControl(char c) { return std::iscntrl(static_cast<unsigned char>(c)) != 0; }

// A refused URL may hold newlines; the log line must stay one line.
std::string Printable(std::string_view url) {
  std::string text(url);
  std::replace_if(text.begin(), text.end(), IsControl, '?');
  return text;
}

#ifdef __EMSCRIPTEN__
// A page has no programs to start: its front end always sets a handler.
bool SpawnXdgOpen(std::string_view) {
  Log::Error("No handler opens pages here");
  return false;
}
#else
// Children of earlier opens, reaped without waiting whenever another page is opened.
std::vector<pid_t>& Launched() {
  static WorldLocal<std::vector<pid_t>> pids;
  return *pids;
}

void ReapFinished() {
  auto& pids = Launched();
  // waitpid gives 0 while a child still runs; its pid (now reaped) or -1 (nothing to wait for)
  // drops the entry.
  std::erase_if(pids, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

bool SpawnXdgOpen(std::string_view url) {
  ReapFinished();
  // A string_view need not end in a null, which argv strings must.
  std::string arg(url);
  char program[] = "xdg-open";
  char* argv[] = {program, arg.data(), nullptr};
  pid_t pid = 0;
  // The error number is the return value, not errno.
  int error = ::posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
  if (error != 0) {
    Log::Error(std::string("Cannot start xdg-open: ") + std::strerror(error));
    return false;
  }
  // A child that has already ended is reaped by this very call; one still running is kept for
  // ReapFinished.
  if (::waitpid(pid, nullptr, WNOHANG) == 0) Launched().push_back(pid);
  return true;
}
#endif

}  // namespace

bool UrlOpener::IsOpenable(std::string_view url) {
  std::string_view rest;
  if (StartsWithNoCase(url, "https://"))
    rest = url.substr(8);
  else if (StartsWithNoCase(url, "http://"))
    rest = url.substr(7);
  else
    return false;
  if (rest.empty() || rest.front() == '/') return false;
  return std::none_of(url.begin(), url.end(), IsControl);
}

bool UrlOpener::Open(std::string_view url) {
  if (!IsOpenable(url)) {
    Log::Warning("Refusing to open '" + Printable(url) + "': not a plain http(s) URL");
    return false;
  }
  Log::Info("Opening " + std::string(url));
  if (const Handler& handler = CurrentHandler()) return handler(url);
  return SpawnXdgOpen(url);
}

void UrlOpener::SetHandler(Handler handler) { CurrentHandler() = std::move(handler); }

}  // namespace sb
