/*
 * Turns a recipe's JSON into a Recipe and checks it on the way, throwing with a message at the
 * first bad value. parseRecipe reads the common settings, then either an effect's layers or a
 * music score; both go through readVoice for their sound settings. Optional members that are
 * absent keep the defaults already in the structs, so those defaults are part of the format.
 * transposed then derives a retuned copy of an effect from a parsed recipe.
 */
#include "Recipe.h"

#include <cmath>
#include <stdexcept>

namespace sfxgen {

namespace {

Wave parseWave(const std::string& s) {
  if (s == "sine") return Wave::Sine;
  if (s == "triangle") return Wave::Triangle;
  if (s == "square") return Wave::Square;
  if (s == "saw") return Wave::Saw;
  if (s == "noise") return Wave::Noise;
  throw std::runtime_error("unknown wave \"" + s + "\"");
}

// Only an absent key takes the fallback; a key with a value of another type, null included, is an
// error.
double number(const nlohmann::json& j, const char* key, double fallback) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if (!it->is_number()) throw std::runtime_error(std::string("member \"") + key + "\" must be a number");
  return it->get<double>();
}

// Overwrites only the members present in j, so v must arrive holding its defaults. The limits at
// the end are applied to defaults and given values alike.
void readVoice(const nlohmann::json& j, Voice& v) {
  if (!j.is_object()) throw std::runtime_error("a voice must be an object");
  if (j.contains("wave")) v.wave = parseWave(j.at("wave").get<std::string>());
  v.volume = number(j, "volume", v.volume);
  v.attack = number(j, "attack", v.attack);
  v.release = number(j, "release", v.release);
  v.decayRate = number(j, "decayRate", v.decayRate);
  v.sweepTo = number(j, "sweepTo", v.sweepTo);
  v.sweepTime = number(j, "sweepTime", v.sweepTime);
  v.vibratoRate = number(j, "vibratoRate", v.vibratoRate);
  v.vibratoDepth = number(j, "vibratoDepth", v.vibratoDepth);
  v.fmRatio = number(j, "fmRatio", v.fmRatio);
  v.fmIndex = number(j, "fmIndex", v.fmIndex);
  v.fmDecay = number(j, "fmDecay", v.fmDecay);
  v.lowpass = number(j, "lowpass", v.lowpass);
  v.lowpassEnd = number(j, "lowpassEnd", v.lowpassEnd);
  v.highpass = number(j, "highpass", v.highpass);
  v.detune = number(j, "detune", v.detune);
  v.seed = static_cast<unsigned>(number(j, "seed", v.seed));
  if (v.attack < 0.001) v.attack = 0.001;  // an instant onset clicks
  if (v.release < 0.002) v.release = 0.002;
  if (v.sweepTo <= 0) throw std::runtime_error("sweepTo must be above 0");
}

}  // namespace

// Takes a capital letter, an optional # or b, then the octave, and tunes to A4 = 440 Hz. "A4"
// gives 12 * 5 + 9 = 69, hence 440; "Bb3" gives 48 + 10 = 58, about 233.1. An accidental may cross
// the octave: "Cb4" is 59, the same as "B3".
double noteFrequency(const std::string& note) {
  static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G, semitones above C
  if (note.size() < 2 || note[0] < 'A' || note[0] > 'G') throw std::runtime_error("bad note \"" + note + "\"");
  int semitone = base[note[0] - 'A'];
  size_t i = 1;
  if (note[i] == '#') semitone += 1, ++i;
  else if (note[i] == 'b') semitone -= 1, ++i;
  if (i >= note.size()) throw std::runtime_error("bad note \"" + note + "\"");
  int octave = 0;
  try {
    size_t used = 0;
    octave = std::stoi(note.substr(i), &used);
    // stoi stops quietly at the first non-digit, so "C4x" would pass as "C4" without this check.
    // The throw is caught just below and reported with the whole note.
    if (used != note.size() - i) throw std::runtime_error("");
  } catch (const std::exception&) {
    throw std::runtime_error("bad note \"" + note + "\"");
  }
  const int midi = 12 * (octave + 1) + semitone;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

Recipe parseRecipe(const nlohmann::json& j, const std::string& name) {
  Recipe r;
  r.name = name;
  const std::string kind = j.value("kind", "");
  if (kind != "effect" && kind != "music") throw std::runtime_error("\"kind\" must be \"effect\" or \"music\"");
  r.isMusic = kind == "music";
  r.sampleRate = static_cast<int>(number(j, "sampleRate", r.sampleRate));
  r.peakDb = number(j, "peakDb", r.peakDb);
  r.quality = number(j, "quality", r.quality);
  if (r.peakDb > -1.0) throw std::runtime_error("peakDb above -1 leaves no room for the encoder");
  // Left unset when absent, which makes master() scale by sample peak instead of aiming at a
  // loudness.
  if (j.contains("loudness")) r.loudness = number(j, "loudness", 0);
  if (j.contains("variants")) {
    for (const auto& [vname, semitones] : j.at("variants").items()) {
      if (!semitones.is_number()) throw std::runtime_error("variant \"" + vname + "\" must give its semitones");
      r.variants[vname] = semitones.get<double>();
    }
  }

  if (!r.isMusic) {
    for (const auto& lj : j.at("layers")) {
      Layer l;
      readVoice(lj, l.voice);
      l.start = number(lj, "start", 0);
      l.length = number(lj, "length", l.length);
      if (lj.contains("note")) l.freq = noteFrequency(lj.at("note").get<std::string>());
      // The note's frequency serves as the fallback here, so an explicit "freq" wins when both are
      // given.
      l.freq = number(lj, "freq", l.freq);
      r.effect.layers.push_back(l);
    }
    if (r.effect.layers.empty()) throw std::runtime_error("an effect needs at least one layer");
    return r;
  }

  Score& s = r.score;
  s.tempo = number(j, "tempo", s.tempo);
  s.beatsPerBar = static_cast<int>(number(j, "beatsPerBar", s.beatsPerBar));
  s.bars = static_cast<int>(number(j, "bars", s.bars));
  // Instruments come before tracks because each track's instrument name is checked against this
  // map.
  for (const auto& [iname, ij] : j.at("instruments").items()) readVoice(ij, s.instruments[iname]);
  for (const auto& tj : j.at("tracks")) {
    Track t;
    t.instrument = tj.at("instrument").get<std::string>();
    // Looked up with count, since operator[] would add a default voice under the unknown name.
    if (!s.instruments.count(t.instrument)) throw std::runtime_error("unknown instrument \"" + t.instrument + "\"");
    if (tj.at("notes").is_array()) {
      // The added space keeps notes apart where lines meet: "C4 D4" and "E4" become "C4 D4 E4 ",
      // not "C4 D4E4".
      for (const auto& line : tj.at("notes")) t.notes += line.get<std::string>() + " ";
    } else {
      t.notes = tj.at("notes").get<std::string>();
    }
    t.volume = number(tj, "volume", t.volume);
    t.gate = number(tj, "gate", t.gate);
    t.pan = number(tj, "pan", t.pan);
    if (t.pan < -1 || t.pan > 1) throw std::runtime_error("pan must lie in -1..1");
    if (tj.contains("echo")) {
      const auto& e = tj.at("echo");
      t.echo.time = number(e, "time", 0);
      t.echo.feedback = number(e, "feedback", 0);
      t.echo.mix = number(e, "mix", 0);
      t.echo.spread = number(e, "spread", 0);
      if (t.echo.feedback >= 0.95) throw std::runtime_error("echo feedback must stay below 0.95");
    }
    s.tracks.push_back(t);
  }
  return r;
}

// Works on a copy and leaves r as it was. Twelve semitones double each layer's frequency; 7
// multiply it by about 1.498, taking 440 Hz to 659.3. The copy drops the variants list, so a
// variant has none of its own. Music passes only with 0 semitones, which amounts to a renamed
// copy.
Recipe transposed(const Recipe& r, const std::string& name, double semitones) {
  Recipe out = r;
  out.name = name;
  out.variants.clear();
  const double ratio = std::pow(2.0, semitones / 12.0);
  for (auto& l : out.effect.layers) l.freq *= ratio;
  // Music keeps its notes as text: its instruments are not retuned, so only effects vary.
  if (out.isMusic && semitones != 0) throw std::runtime_error("only effects have variants");
  return out;
}

}  // namespace sfxgen
