#pragma once
// Where game code finds the backend of an SDK interface: the front end (or a test) installs one,
// and until then a do-nothing fallback answers, so no call site checks for null.
#include "engine/world.h"

namespace sb {

template <class Interface, class Fallback>
class ServiceSlot {
 public:
  static Interface& Get() { return *Slot(); }
  // Null puts the fallback back. The caller keeps ownership and uninstalls before destroying it.
  static void Install(Interface* service) { Slot() = service ? service : &FallbackInstance(); }
  static bool HasBackend() { return Slot() != &FallbackInstance(); }

 private:
  static Fallback& FallbackInstance() {
    static WorldLocal<Fallback> fallback;
    return *fallback;
  }
  static Interface*& Slot() {
    static WorldLocal<Interface*> slot([]() -> Interface* { return &FallbackInstance(); });
    return *slot;
  }
};

// Installs a backend for a scope (tests' fakes) and puts the fallback back at its end.
template <class Slot, class Backend>
class ScopedInstall {
 public:
  explicit ScopedInstall(Backend& backend) { Slot::Install(&backend); }
  ~ScopedInstall() { Slot::Install(nullptr); }
  ScopedInstall(const ScopedInstall&) = delete;
  ScopedInstall& operator=(const ScopedInstall&) = delete;
};

}  // namespace sb
