#pragma once
// Sound recipes: short effects made of layered voices, and music scores made of
// tracks of notes played by named instruments. Both are read from JSON files.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sfxgen {

enum class Wave { Sine, Triangle, Square, Saw, Noise };

// How one voice sounds; shared by effect layers and music instruments.
struct Voice {
  Wave wave = Wave::Sine;
  double volume = 1.0;
  double attack = 0.005;    // s, raised-cosine ramp from silence
  double release = 0.02;    // s, raised-cosine ramp to silence at the end
  double decayRate = 0.0;   // 1/s, exponential fall of the body (0: steady)
  double sweepTo = 1.0;     // frequency ratio reached by the end of the sweep
  double sweepTime = 0.0;   // s over which the sweep runs (0: the whole voice)
  double vibratoRate = 0.0; // Hz
  double vibratoDepth = 0.0;// semitones
  double fmRatio = 0.0;     // modulator frequency / carrier frequency (0: no FM)
  double fmIndex = 0.0;     // modulation index at the start, falls with fmDecay
  double fmDecay = 0.0;     // 1/s
  double lowpass = 0.0;     // Hz, 0: off
  double lowpassEnd = 0.0;  // Hz at the end of the voice, 0: same as lowpass
  double highpass = 0.0;    // Hz, 0: off
  double detune = 0.0;      // cents of a second, detuned copy mixed in (0: none)
  unsigned seed = 1;        // noise seed, so that output is reproducible
};

struct Layer {
  Voice voice;
  double start = 0.0;   // s
  double length = 0.1;  // s, including attack and release
  double freq = 440.0;  // Hz
};

struct Effect {
  std::vector<Layer> layers;
};

struct Echo {
  double time = 0.0;      // beats
  double feedback = 0.0;  // 0..1
  double mix = 0.0;       // 0..1
  double spread = 0.0;    // 0..1: the repeats bounce from side to side by this much
};

struct Track {
  std::string instrument;
  std::string notes;  // "C4:1 E4+G4:0.5 r:0.5 x:1" (pitch or chord : beats)
  double volume = 1.0;
  double gate = 0.9;  // share of a note's beats it sounds before its release
  double pan = 0.0;   // -1 left .. 1 right
  Echo echo;
};

struct Score {
  double tempo = 90.0;  // beats per minute
  int beatsPerBar = 4;
  int bars = 16;
  std::map<std::string, Voice> instruments;
  std::vector<Track> tracks;
};

struct Recipe {
  std::string name;
  bool isMusic = false;
  int sampleRate = 44100;
  double peakDb = -3.0;   // the rendered sound is scaled to this peak, or limited to it
  // LUFS: music is set to this integrated loudness, an effect to this level over its loudest
  // moment (see Loudness.h); the peaks are held at peakDb dBTP. Absent: only the peak is set.
  std::optional<double> loudness;
  double quality = 0.4;   // Vorbis VBR quality
  // Variants made from this one recipe: name -> semitones the whole sound is raised by.
  std::map<std::string, double> variants;
  Effect effect;
  Score score;
};

// Throws std::runtime_error naming the member at fault.
Recipe parseRecipe(const nlohmann::json& j, const std::string& name);

// The recipe raised by `semitones` (every voice and every note), named `name`.
Recipe transposed(const Recipe& r, const std::string& name, double semitones);

// Frequency of a note name ("A4", "C#3", "Bb2"); throws on a bad name.
double noteFrequency(const std::string& note);

}  // namespace sfxgen
