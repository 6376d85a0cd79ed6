/*
 * Synthesises effects and music into float sample buffers. Both paths end in renderVoice, which
 * adds one enveloped voice to a buffer, so overlapping sounds sum and callers must pass in a
 * zeroed buffer. An effect sums its layers into a mono buffer; a score parses the note text of
 * each track, repeats it to fill the piece, renders it into a circular mono buffer and then pans
 * and echoes that into the stereo mix. Scaling to a peak is a separate step for finished channels.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace sfxgen {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Small, fixed noise source: the same seed gives the same sound everywhere.
struct Noise {
  unsigned state;
  // The + 1 gives seed 0 a non-zero state; a xorshift generator at zero would stay there.
  explicit Noise(unsigned seed) : state(seed * 2654435761u + 1u) {}
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Maps the 32-bit state onto -1..1: 2147483648, the middle of its range, gives 0.
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
};

double raisedCosine(double x) { return 0.5 - 0.5 * std::cos(3.141592653589793 * std::clamp(x, 0.0, 1.0)); }

// The phase counts cycles and must lie in 0..1, as the triangle is a straight formula that does
// not wrap by itself.
double oscillator(Wave w, double phase, double freq, int sampleRate) {
  switch (w) {
    case Wave::Sine:
      return std::sin(kTwoPi * phase);
    case Wave::Triangle:
      return 1.0 - 4.0 * std::fabs(phase - 0.5);
    case Wave::Square:
      // A rounded square: full-bodied without the buzz of hard edges.
      return std::tanh(3.0 * std::sin(kTwoPi * phase)) / std::tanh(3.0);
    case Wave::Saw: {
      // Band-limited: only the harmonics under the Nyquist frequency.
      double sum = 0;
      // At 44100 Hz the limit is 19845 Hz, so a 4000 Hz saw gets four harmonics: the fifth would
      // lie at 20000 Hz.
      for (int k = 1; k <= 8 && k * freq < sampleRate * 0.45; ++k) sum += std::sin(kTwoPi * k * phase) / k;
      // Eight harmonics sum to a peak of about 1.67, which this brings to about 0.92.
      return sum * 0.55;
    }
    case Wave::Noise:
      return 0;
  }
  return 0;
}

}  // namespace

void renderVoice(const Voice& v, double freq, double length, int sampleRate, std::vector<float>& out, long offset,
                 bool wrap) {
  const long n = static_cast<long>(std::lround(length * sampleRate));
  const long size = static_cast<long>(out.size());
  // An empty buffer must stop here, as wrapping takes the position modulo its size.
  if (n <= 0 || size == 0) return;
  Noise noise(v.seed);
  double phase = 0, phase2 = 0, modPhase = 0;
  double low = 0, high = 0;
  const double sweepTime = v.sweepTime > 0 ? v.sweepTime : length;
  const double detuneRatio = std::pow(2.0, v.detune / 1200.0);
  // The attack gets at most half of the voice and the release at most what is left, so the ramps
  // cannot overlap. With a length of 0.1 s, an attack of 0.08 and a release of 0.09 both become
  // 0.05.
  const double attack = std::min(v.attack, length * 0.5);
  const double release = std::min(v.release, length - attack);
  const double highpassCoefficient = 1.0 - std::exp(-kTwoPi * v.highpass / sampleRate);
  for (long i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / sampleRate;
    // Frequency: an exponential sweep towards sweepTo, then a gentle vibrato.
    double f = freq * std::pow(v.sweepTo, std::min(t / sweepTime, 1.0));
    if (v.vibratoRate > 0) f *= std::pow(2.0, v.vibratoDepth / 12.0 * std::sin(kTwoPi * v.vibratoRate * t));
    double s;
    if (v.wave == Wave::Noise) {
      s = noise.next();
    } else if (v.fmRatio > 0) {
      const double index = v.fmIndex * std::exp(-v.fmDecay * t);
      // The modulator bends the carrier's phase, not its frequency, and the falling index makes
      // the tone plainer as the voice goes on.
      s = std::sin(kTwoPi * phase + index * std::sin(kTwoPi * modPhase));
      modPhase += f * v.fmRatio / sampleRate;
      modPhase -= std::floor(modPhase);
    } else {
      s = oscillator(v.wave, phase, f, sampleRate);
      if (v.detune != 0) s = 0.5 * (s + oscillator(v.wave, phase2, f * detuneRatio, sampleRate));
    }
    // Phase is summed step by step because the frequency may change with every sample; computing
    // it as f * t would make it jump during a sweep or vibrato.
    phase += f / sampleRate;
    phase -= std::floor(phase);
    phase2 += f * detuneRatio / sampleRate;
    phase2 -= std::floor(phase2);

    if (v.lowpass > 0) {
      const double cutoff = v.lowpassEnd > 0 ? v.lowpass + (v.lowpassEnd - v.lowpass) * (t / length) : v.lowpass;
      // One-pole filter, recomputed per sample because the cutoff may glide. The cap keeps the
      // cutoff below the Nyquist frequency.
      const double a = 1.0 - std::exp(-kTwoPi * std::min(cutoff, sampleRate * 0.45) / sampleRate);
      low += a * (s - low);
      s = low;
    }
    // The highpass is the signal minus its own lowpassed part.
    if (v.highpass > 0) {
      high += highpassCoefficient * (s - high);
      s -= high;
    }

    // The envelope comes after the filters, so their lingering state cannot sound past the release
    // ramp.
    double env = std::exp(-v.decayRate * t);
    if (t < attack) env *= raisedCosine(t / attack);
    const double left = length - t;
    if (left < release) env *= raisedCosine(left / release);

    // With 1000 samples, position 1005 wraps to 5. Just the far end is tested, so offset must not
    // be negative.
    long at = offset + i;
    if (at >= size) {
      if (!wrap) break;
      at %= size;
    }
    out[static_cast<size_t>(at)] += static_cast<float>(s * env * v.volume);
  }
}

std::vector<float> renderEffect(const Effect& e, int sampleRate) {
  double end = 0;
  for (const auto& l : e.layers) end = std::max(end, l.start + l.length);
  // The extra sample absorbs rounding, since start and length are rounded apart: 10.5 + 10.5
  // samples make 21, but the voice is written at 11 for 11 samples and needs 22.
  std::vector<float> out(static_cast<size_t>(std::lround(end * sampleRate)) + 1, 0.0f);
  for (const auto& l : e.layers)
    renderVoice(l.voice, l.freq, l.length, sampleRate, out, std::lround(l.start * sampleRate), false);
  return out;
}

namespace {

struct Event {
  double beat;
  double beats;
  std::vector<double> freqs;
};

std::vector<Event> parseNotes(const std::string& text, double& totalBeats) {
  std::vector<Event> events;
  std::istringstream in(text);
  std::string token;
  double beat = 0;
  while (in >> token) {
    const auto colon = token.find(':');
    if (colon == std::string::npos) throw std::runtime_error("note \"" + token + "\" has no length");
    const double beats = std::stod(token.substr(colon + 1));
    if (beats <= 0) throw std::runtime_error("note \"" + token + "\" has no length");
    const std::string pitches = token.substr(0, colon);
    if (pitches != "r") {
      Event ev{beat, beats, {}};
      // The pitch x is a fixed 1000 Hz, which makes no difference to a noise voice.
      std::istringstream ps(pitches);
      std::string p;
      while (std::getline(ps, p, '+')) ev.freqs.push_back(p == "x" ? 1000.0 : noteFrequency(p));
      events.push_back(ev);
    }
    beat += beats;
  }
  totalBeats = beat;
  return events;
}

// Constant-power gains of a position from -1 (left) to 1 (right), 1 each in the middle.
std::pair<float, float> panGains(double pan) {
  // The pan range maps to a quarter circle, so the squares of both gains add up to the same sum
  // everywhere; hard left gives 1.414 and 0.
  const double angle = (std::clamp(pan, -1.0, 1.0) + 1) * 3.141592653589793 / 4;
  return {static_cast<float>(std::cos(angle) * M_SQRT2), static_cast<float>(std::sin(angle) * M_SQRT2)};
}

void addPanned(Channels& mix, const std::vector<float>& track, double pan, float gain, long shift) {
  const auto [left, right] = panGains(pan);
  const long n = static_cast<long>(track.size());
  for (long i = 0; i < n; ++i) {
    // Adding n keeps the index from going negative, provided shift lies in 0..n-1.
    const float v = gain * track[static_cast<size_t>((i - shift + n) % n)];
    mix[0][static_cast<size_t>(i)] += left * v;
    mix[1][static_cast<size_t>(i)] += right * v;
  }
}

// The dry track at its place and its echoes, which bounce from side to side by `spread`.
// The taps are circular: the echo of the last notes sounds over the first ones.
void mixTrack(Channels& mix, const std::vector<float>& dry, double pan, const Echo& echo, long delay) {
  addPanned(mix, dry, pan, 1.0f, 0);
  if (echo.mix <= 0 || echo.feedback <= 0 || delay <= 0) return;
  const long n = static_cast<long>(dry.size());
  double gain = echo.mix;
  // Echoes stop once they fall to 0.002 of the dry level, or after 63 when feedback is near 1. A
  // mix of 0.4 with feedback 0.5 gives eight, the last at 0.003125.
  for (long k = 1; gain > 0.002 && k < 64; ++k, gain *= echo.feedback) {
    const double side = (k % 2 == 1 ? 1.0 : -1.0) * echo.spread;
    addPanned(mix, dry, pan + side, static_cast<float>(gain), (k * delay) % n);
  }
}

}  // namespace

Channels renderScore(const Score& s, int sampleRate) {
  const double secondsPerBeat = 60.0 / s.tempo;
  const double totalBeats = static_cast<double>(s.bars) * s.beatsPerBar;
  const long total = std::lround(totalBeats * secondsPerBeat * sampleRate);
  Channels mix(2, std::vector<float>(static_cast<size_t>(total), 0.0f));
  for (const auto& track : s.tracks) {
    double patternBeats = 0;
    const auto events = parseNotes(track.notes, patternBeats);
    // A track without notes is silent, and leaving here avoids dividing by zero.
    if (patternBeats <= 0) continue;
    const double repeats = totalBeats / patternBeats;
    if (std::fabs(repeats - std::round(repeats)) > 1e-9)
      throw std::runtime_error("track of \"" + track.instrument + "\" lasts " + std::to_string(patternBeats) +
                               " beats, which does not divide the piece's " + std::to_string(totalBeats));
    // A copy, so the track's volume does not reach other tracks that share the instrument.
    Voice v = s.instruments.at(track.instrument);
    v.volume *= track.volume;
    std::vector<float> out(mix[0].size(), 0.0f);
    unsigned hit = 0;
    for (long r = 0; r < std::lround(repeats); ++r) {
      for (const auto& ev : events) {
        const double start = (r * patternBeats + ev.beat) * secondsPerBeat;
        // The release is added after the gated part: at 90 beats per minute, one beat with gate
        // 0.9 and release 0.02 s lasts 0.62 s and may ring into the next note.
        const double length = ev.beats * secondsPerBeat * track.gate + v.release;
        for (double f : ev.freqs) {
          Voice one = v;
          // The counter runs on through chords and repeats, so successive noise hits differ while
          // the whole render stays reproducible.
          one.seed = v.seed + hit++;
          renderVoice(one, f, length, sampleRate, out, std::lround(start * sampleRate), true);
        }
      }
    }
    mixTrack(mix, out, track.pan, track.echo, std::lround(track.echo.time * secondsPerBeat * sampleRate));
  }
  return mix;
}

void normalise(Channels& channels, double peakDb) {
  float peak = 0;
  for (const auto& c : channels)
    for (float s : c) peak = std::max(peak, std::fabs(s));
  // Silence has no peak to scale from and is left as it is.
  if (peak <= 0) return;
  // One gain for all channels keeps the stereo balance; -3 dB makes the largest sample about
  // 0.708.
  const float gain = static_cast<float>(std::pow(10.0, peakDb / 20.0)) / peak;
  for (auto& c : channels)
    for (float& s : c) s *= gain;
}

}  // namespace sfxgen
