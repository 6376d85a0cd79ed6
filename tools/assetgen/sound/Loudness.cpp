/*
 * Measures how loud a sound is and how its energy is spread, feeding samples to libebur128 through
 * a small owning wrapper. measureLoudness uses two separate meters: one takes the whole sound for
 * gated loudness and true peak, the other slides a short window along it and keeps the highest
 * reading. spanLufs reads a single stretch through the same wrapper, while energyShareAbove needs
 * no meter and compares energy before and after a high-pass. Loudness values can be minus
 * infinity, so arithmetic on them must expect that.
 */
#include "Loudness.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include <ebur128.h>

namespace sfxgen {

namespace {

// Owns one libebur128 state; copying is off because two owners would destroy the same state twice.
struct Meter {
  ebur128_state* st;
  Meter(const Channels& c, int rate, int mode, unsigned long maxWindowMs) {
    st = ebur128_init(static_cast<unsigned>(c.size()), static_cast<unsigned long>(rate), mode);
    if (!st) throw std::runtime_error("the loudness meter cannot start");
    // Dual mono counts the single channel twice, which reads about 3 LU higher than plain mono.
    if (c.size() == 1) ebur128_set_channel(st, 0, EBUR128_DUAL_MONO);
    if (maxWindowMs > 400 && ebur128_set_max_window(st, maxWindowMs) != EBUR128_SUCCESS)
      throw std::runtime_error("the loudness meter refuses the window");
  }
  ~Meter() { ebur128_destroy(&st); }
  Meter(const Meter&) = delete;
  Meter& operator=(const Meter&) = delete;

  // Feeds frames [from, to) of the sound, indices taken around its length.
  void add(const Channels& c, long from, long to) {
    const long n = static_cast<long>(c[0].size());
    std::vector<float> frames;
    frames.reserve(static_cast<size_t>(std::max(0L, to - from)) * c.size());
    // Frames are interleaved, as the library expects. The double modulo also wraps negative
    // indices: with n = 100, -1 gives 99 and 100 gives 0.
    for (long i = from; i < to; ++i)
      for (const auto& ch : c) frames.push_back(n == 0 ? 0.0f : ch[static_cast<size_t>(((i % n) + n) % n)]);
    if (!frames.empty()) ebur128_add_frames_float(st, frames.data(), static_cast<size_t>(to - from));
  }
  void addSilence(long count) {
    const std::vector<float> frames(static_cast<size_t>(count) * channels(), 0.0f);
    if (count > 0) ebur128_add_frames_float(st, frames.data(), static_cast<size_t>(count));
  }
  unsigned channels() const { return st->channels; }
  // A failed reading stays at minus infinity, so it cannot win the maximum taken in
  // measureLoudness.
  double window(unsigned long ms) const {
    double out = -std::numeric_limits<double>::infinity();
    if (ebur128_loudness_window(st, ms, &out) != EBUR128_SUCCESS) return -std::numeric_limits<double>::infinity();
    return out;
  }
};

long samplesOf(double ms, int rate) { return std::lround(ms * rate / 1000.0); }

// The coefficients are divided by a0 up front, and b0 + b1 + b2 is 0, so a constant offset dies
// away. The history starts at zero, as if silence came before the sound.
std::vector<float> biquad(const std::vector<float>& in, int rate, double hz) {
  const double w = 2 * M_PI * hz / rate, cosw = std::cos(w), alpha = std::sin(w) / (2 * M_SQRT1_2);
  const double a0 = 1 + alpha;
  const double b0 = (1 + cosw) / 2 / a0, b1 = -(1 + cosw) / a0, b2 = b0, a1 = -2 * cosw / a0, a2 = (1 - alpha) / a0;
  std::vector<float> out(in.size());
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    const double x = in[i], y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    out[i] = static_cast<float>(y);
  }
  return out;
}

}  // namespace

std::vector<float> highPass(const std::vector<float>& in, int rate, double hz, int passes) {
  std::vector<float> out = in;
  for (int i = 0; i < passes; ++i) out = biquad(out, rate, hz);
  return out;
}

double loudnessWindowMs(const Channels& c, int rate) {
  const double lengthMs = c.empty() ? 0 : 1000.0 * static_cast<double>(c[0].size()) / rate;
  return std::clamp(lengthMs, 100.0, 400.0);
}

Loudness measureLoudness(const Channels& c, int rate, double windowMs, bool loop) {
  if (c.empty() || c[0].empty()) throw std::runtime_error("nothing to measure");
  Loudness l;
  l.loudestWindowMs = windowMs > 0 ? windowMs : loudnessWindowMs(c, rate);
  const unsigned long window = static_cast<unsigned long>(std::lround(l.loudestWindowMs));
  const long n = static_cast<long>(c[0].size());
  {
    Meter whole(c, rate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK, 400);
    whole.add(c, 0, n);
    if (ebur128_loudness_global(whole.st, &l.integratedLufs) != EBUR128_SUCCESS)
      l.integratedLufs = -std::numeric_limits<double>::infinity();
    double peak = 0;
    for (unsigned ch = 0; ch < c.size(); ++ch) {
      double p = 0;
      ebur128_true_peak(whole.st, ch, &p);
      peak = std::max(peak, p);
    }
    // The floor keeps the logarithm finite: a silent sound reads -180 dB.
    l.truePeakDb = 20 * std::log10(std::max(peak, 1e-9));
  }
  // The loudest window, in steps of a thirtieth of it (10 ms at least); a sound shorter than
  // the window is heard with the quiet after it.
  Meter sliding(c, rate, EBUR128_MODE_M, window);
  const long hop = samplesOf(std::max(10.0, l.loudestWindowMs / 30), rate), w = samplesOf(l.loudestWindowMs, rate);
  // A 50 ms effect at 48000 Hz has n = 2400 and a 100 ms window, w = 4800, so end is 4800 and the
  // second half is silence. A loop runs w samples past its end to cover the windows that cross the
  // seam.
  const long end = loop ? n + w : std::max(n, w);
  l.loudestLufs = -std::numeric_limits<double>::infinity();
  for (long at = 0; at < end; at += hop) {
    const long to = std::min(at + hop, end);
    if (loop || at < n) sliding.add(c, at, loop ? to : std::min(to, n));
    if (!loop && to > n) sliding.addSilence(to - std::max(at, n));
    // Until w samples are in, the window is not yet full and its reading is skipped.
    if (to >= w) l.loudestLufs = std::max(l.loudestLufs, sliding.window(window));
  }
  return l;
}

double spanLufs(const Channels& c, int rate, long from, long to) {
  // Rounded down so the window never reaches past the samples fed: 1000 samples at 44100 Hz last
  // 22.7 ms and are read over 22.
  const unsigned long ms = static_cast<unsigned long>(std::floor(1000.0 * static_cast<double>(to - from) / rate));
  Meter m(c, rate, EBUR128_MODE_M, ms);
  m.add(c, from, to);
  return m.window(ms);
}

double energyShareAbove(const Channels& c, int rate, double hz) {
  double high = 0, all = 0;
  for (const auto& ch : c) {
    const auto filtered = highPass(ch, rate, hz, 2);
    for (size_t i = 0; i < ch.size(); ++i) {
      all += static_cast<double>(ch[i]) * ch[i];
      high += static_cast<double>(filtered[i]) * filtered[i];
    }
  }
  return all > 0 ? high / all : 0;
}

}  // namespace sfxgen
