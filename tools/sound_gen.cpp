// Usage: sb_soundgen <output folder>
#include <cstdio>

#include "audio/sound_synth.h"

// Exits with 2 on a wrong argument count, 1 when WriteGameSounds returns false, otherwise 0.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sb_soundgen <output folder>\n");
    return 2;
  }
  return WriteGameSounds(argv[1]) ? 0 : 1;
}
