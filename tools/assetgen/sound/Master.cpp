#include "Master.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <stdexcept>

#include "Synth.h"

namespace sfxgen {

namespace {

double fromDb(double db) { return std::pow(10.0, db / 20.0); }

}  // namespace

void limit(Channels& channels, int rate, double ceiling, bool loop) {
  if (channels.empty() || channels[0].empty()) return;
  const long samples = static_cast<long>(channels[0].size());
  const long ahead = std::max(1L, std::lround(0.004 * rate));
  const double recover = 1.0 - std::exp(-1.0 / (0.06 * rate));
  // A sound that does not loop is preceded by `ahead` samples of silence, so that the gain
  // has room to fall before a peak on its first sample.
  const long pad = loop ? 0 : ahead, n = samples + pad;
  auto at = [n, loop](long i) -> long { return loop ? ((i % n) + n) % n : i; };
  // The gain each sample needs.
  std::vector<double> need(static_cast<size_t>(n), 1.0);
  for (const auto& c : channels)
    for (long i = 0; i < samples; ++i) {
      const double a = std::fabs(c[static_cast<size_t>(i)]);
      auto& v = need[static_cast<size_t>(i + pad)];
      if (a > ceiling) v = std::min(v, ceiling / a);
    }
  auto needAt = [&](long i) {
    const long j = at(i);
    return j < 0 || j >= n ? 1.0 : need[static_cast<size_t>(j)];
  };
  // The smallest need over the next `ahead` samples (a sliding minimum), then a recovery
  // no faster than `recover`; a loop goes round twice so its start knows its end.
  const long from = loop ? -n : 0;
  std::vector<double> gain(static_cast<size_t>(n), 1.0);
  std::deque<std::pair<long, double>> window;
  long next = from;
  double g = 1.0;
  for (long i = from; i < n; ++i) {
    for (; next <= i + ahead; ++next) {
      const double v = needAt(next);
      while (!window.empty() && window.back().second >= v) window.pop_back();
      window.emplace_back(next, v);
    }
    while (window.front().first < i) window.pop_front();
    g = std::min(window.front().second, g + (1.0 - g) * recover);
    if (i >= 0) gain[static_cast<size_t>(i)] = g;
  }
  // A moving average over the `ahead` samples before: each value it takes in is at most
  // the need of this sample, so the mean is too, and the gain moves without steps.
  auto gainAt = [&](long i) {
    const long j = at(i);
    return j < 0 || j >= n ? 1.0 : gain[static_cast<size_t>(j)];
  };
  double sum = 0;
  for (long i = -ahead; i < 0; ++i) sum += gainAt(i);
  for (long i = 0; i < n; ++i) {
    sum += gainAt(i) - gainAt(i - ahead);
    if (i < pad) continue;
    const double smooth = sum / static_cast<double>(ahead);
    for (auto& c : channels) c[static_cast<size_t>(i - pad)] = static_cast<float>(c[static_cast<size_t>(i - pad)] * smooth);
  }
}

void master(Channels& channels, const Recipe& r) {
  if (!r.loudness) {
    normalise(channels, r.peakDb);
    return;
  }
  // The limiter takes level off the loudest moments, so the gain is found in a few rounds;
  // the ceiling of sample peaks is lowered until the true peak (between samples) fits.
  const Channels dry = channels;
  double gainDb = 0, ceilingDb = r.peakDb;
  for (int round = 0; round < 40; ++round) {
    channels = dry;
    const double gain = fromDb(gainDb);
    for (auto& c : channels)
      for (float& s : c) s = static_cast<float>(s * gain);
    limit(channels, r.sampleRate, fromDb(ceilingDb), r.isMusic);
    const Loudness l = measureLoudness(channels, r.sampleRate, 0, r.isMusic);
    const double off = *r.loudness - (r.isMusic ? l.integratedLufs : l.loudestLufs);
    const double over = l.truePeakDb - r.peakDb;
    if (std::fabs(off) < 0.1 && over <= 0) return;
    gainDb += off;
    if (over > 0) ceilingDb -= over + 0.05;
  }
  char what[120];
  std::snprintf(what, sizeof what, "a loudness of %.1f LUFS is out of reach under a peak of %.1f dBTP", *r.loudness,
                r.peakDb);
  throw std::runtime_error(what);
}

}  // namespace sfxgen
