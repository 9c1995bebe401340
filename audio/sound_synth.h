#pragma once
// Synthesises the game's sound effects and music as 16-bit mono WAV files. The output is the same on
// every run (no clock, fixed noise seed), so the browser build makes them at load instead of downloading.
#include <string>

// Writes diamond, speed_up, slow_down, fall, background and reward .wav into folder; false if any failed.
bool WriteGameSounds(const std::string& folder);
