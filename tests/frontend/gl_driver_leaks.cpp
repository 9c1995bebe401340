// Mesa's software driver keeps a few small blocks for the life of the process (compiled shader
// state), and unloads itself when the last window closes, so the exit leak check cannot even name
// it. Keeping the driver mapped lets the check name it, and only its blocks are let pass; leaks of
// our own code are still reported.
#include <gtest/gtest.h>

#include <dlfcn.h>

extern "C" const char* __lsan_default_suppressions() { return "leak:swrast_dri.so\n"; }

namespace {

class KeepGlDriverLoaded : public testing::Environment {
 public:
  void SetUp() override {
    // Absent on machines with another driver; then there is nothing to keep.
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
  }
};

const testing::Environment* const kKeepGlDriverLoaded = testing::AddGlobalTestEnvironment(new KeepGlDriverLoaded);

}  // namespace
