#include "audio/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kEffectRate = 44100;
constexpr int kMusicRate = 22050;  // the soft music has little above 5 kHz: half the rate, half the file

struct Clip {
  int rate = kEffectRate;
  std::vector<double> samples;

  explicit Clip(double seconds, int sampleRate = kEffectRate)
      : rate(sampleRate), samples(static_cast<size_t>(seconds * sampleRate + 0.5), 0.0) {}
  double Seconds() const { return static_cast<double>(samples.size()) / rate; }
};

// Fixed-seed noise so every run writes the same bytes.
class Noise {
 public:
  double Next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) / static_cast<double>(1ULL << 53) * 2.0 - 1.0;
  }

 private:
  uint64_t state = 0x5EEDF00DULL;
};

double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Attack/decay envelope that starts and ends at exactly zero, so no note clicks.
double Envelope(double t, double length, double attack, double decayRate) {
  if (t < 0 || t >= length) return 0;
  double a = t < attack ? t / attack : 1.0;
  double release = std::min(1.0, (length - t) / std::min(0.02, length * 0.5));
  return a * std::exp(-decayRate * t) * release;
}

// A bell-like tone: a sine with two soft overtones.
double Bell(double phase) {
  return std::sin(phase) + 0.35 * std::sin(2 * phase) + 0.12 * std::sin(3 * phase);
}

// A mellow pluck: a triangle-ish mix of odd harmonics.
double Pluck(double phase) {
  return std::sin(phase) - std::sin(3 * phase) / 9.0 + std::sin(5 * phase) / 25.0;
}

// Adds one note; with wrap, the tail past the end continues at the start (seamless loops).
void AddNote(Clip& clip, double start, double length, double hz, double gain, double decayRate,
             double (*wave)(double), bool wrap = false) {
  const size_t n = clip.samples.size();
  const size_t first = static_cast<size_t>(start * clip.rate);
  const size_t count = static_cast<size_t>(length * clip.rate);
  for (size_t i = 0; i < count; ++i) {
    size_t index = first + i;
    if (index >= n) {
      if (!wrap) break;
      index %= n;
    }
    double t = static_cast<double>(i) / clip.rate;
    clip.samples[index] += gain * Envelope(t, length, 0.005, decayRate) * wave(2 * kPi * hz * t);
  }
}

// A tone whose frequency glides exponentially from one pitch to another.
void AddSweep(Clip& clip, double fromHz, double toHz, double gain) {
  const size_t n = clip.samples.size();
  const double length = clip.Seconds();
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / clip.rate;
    double hz = fromHz * std::pow(toHz / fromHz, t / length);
    phase += 2 * kPi * hz / clip.rate;
    double env = Envelope(t, length, 0.01, 2.0);
    clip.samples[i] += gain * env * (std::sin(phase) + 0.25 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase));
  }
}

void Normalize(Clip& clip, double peak) {
  double loudest = 0;
  for (double s : clip.samples) loudest = std::max(loudest, std::abs(s));
  if (loudest <= 0) return;
  for (double& s : clip.samples) s *= peak / loudest;
}

void PutU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

std::vector<uint8_t> EncodeWav(const Clip& clip) {
  const uint32_t dataBytes = static_cast<uint32_t>(clip.samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  PutU32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutU32(out, 16);
  PutU16(out, 1);  // PCM
  PutU16(out, 1);  // mono
  PutU32(out, static_cast<uint32_t>(clip.rate));
  PutU32(out, static_cast<uint32_t>(clip.rate * 2));
  PutU16(out, 2);
  PutU16(out, 16);
  PutTag(out, "data");
  PutU32(out, dataBytes);
  for (double s : clip.samples) {
    long v = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
    PutU16(out, static_cast<uint32_t>(static_cast<int16_t>(v)) & 0xFFFF);
  }
  return out;
}

bool WriteWav(const std::string& folder, const char* name, const Clip& clip) {
  std::string path = folder + "/" + name;
  std::vector<uint8_t> bytes = EncodeWav(clip);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "sb_soundgen: cannot write %s\n", path.c_str());
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) std::fprintf(stderr, "sb_soundgen: failed writing %s\n", path.c_str());
  return ok;
}

// Two quick rising bell notes.
Clip Diamond() {
  Clip clip(0.25);
  AddNote(clip, 0.0, 0.12, NoteHz(88), 1.0, 18.0, Bell);   // E6
  AddNote(clip, 0.07, 0.18, NoteHz(95), 1.0, 14.0, Bell);  // B6
  Normalize(clip, 0.7);
  return clip;
}

Clip Sweep(double fromHz, double toHz) {
  Clip clip(0.4);
  AddSweep(clip, fromHz, toHz, 1.0);
  Normalize(clip, 0.6);
  return clip;
}

// Low-passed noise whose cutoff falls, over a sinking low tone that ends in a soft thud.
Clip Fall() {
  Clip clip(0.8);
  Noise noise;
  const size_t n = clip.samples.size();
  const double length = clip.Seconds();
  double low = 0, phase = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / clip.rate;
    double cutoff = 2500.0 * std::pow(120.0 / 2500.0, t / length);
    double k = 1.0 - std::exp(-2 * kPi * cutoff / clip.rate);
    low += k * (noise.Next() - low);
    double hz = 220.0 * std::pow(45.0 / 220.0, t / length);
    phase += 2 * kPi * hz / clip.rate;
    double whoosh = Envelope(t, length, 0.05, 1.5) * low * 2.5;
    double tone = Envelope(t, length, 0.02, 2.5) * std::sin(phase) * 0.6;
    clip.samples[i] = whoosh + tone;
  }
  Normalize(clip, 0.7);
  return clip;
}

// Four bars of a slow arpeggio (I-vi-IV-V in C) over whole-note bass; notes that ring past the
// end wrap round to the start, so the loop point is seamless.
Clip Background() {
  constexpr double kBeat = 0.5;  // 120 bpm
  constexpr int kBars = 4;
  Clip clip(kBars * 4 * kBeat * 2, kMusicRate);  // the progression twice: 16 s
  const int chords[kBars][4] = {{60, 64, 67, 72}, {57, 60, 64, 69}, {53, 57, 60, 65}, {55, 59, 62, 67}};
  const int bass[kBars] = {36, 33, 29, 31};
  const int pattern[8] = {0, 1, 2, 3, 2, 1, 2, 1};
  for (int pass = 0; pass < 2; ++pass) {
    for (int bar = 0; bar < kBars; ++bar) {
      double barStart = (pass * kBars + bar) * 4 * kBeat;
      AddNote(clip, barStart, 4 * kBeat + 0.6, NoteHz(bass[bar]), 0.5, 0.9, Pluck, true);
      for (int step = 0; step < 8; ++step) {
        int note = chords[bar][pattern[step]] + (pass == 1 && step == 3 ? 12 : 0);
        AddNote(clip, barStart + step * kBeat / 2, 0.9, NoteHz(note), 0.3, 4.0, Bell, true);
      }
    }
  }
  Normalize(clip, 0.35);
  return clip;
}

// A rising major arpeggio ending on a held top note.
Clip Reward() {
  Clip clip(0.6);
  const int notes[4] = {72, 76, 79, 84};
  for (int i = 0; i < 3; ++i) AddNote(clip, i * 0.08, 0.16, NoteHz(notes[i]), 0.8, 10.0, Pluck);
  AddNote(clip, 0.24, 0.36, NoteHz(notes[3]), 1.0, 4.0, Pluck);
  AddNote(clip, 0.24, 0.36, NoteHz(notes[3] + 7), 0.3, 6.0, Bell);
  Normalize(clip, 0.7);
  return clip;
}

}  // namespace

bool WriteGameSounds(const std::string& folder) {
  bool ok = WriteWav(folder, "diamond.wav", Diamond());
  ok = WriteWav(folder, "speed_up.wav", Sweep(330.0, 1320.0)) && ok;
  ok = WriteWav(folder, "slow_down.wav", Sweep(1320.0, 330.0)) && ok;
  ok = WriteWav(folder, "fall.wav", Fall()) && ok;
  ok = WriteWav(folder, "background.wav", Background()) && ok;
  ok = WriteWav(folder, "reward.wav", Reward()) && ok;
  return ok;
}
