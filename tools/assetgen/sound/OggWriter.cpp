/*
 * Encodes float samples to an Ogg Vorbis file in one call. Samples go in chunks to the Vorbis
 * analysis, which yields blocks, then packets; the Ogg stream gathers the packets into pages, and
 * writePage puts those on disk. The three header packets must go in before any audio, and a
 * zero-length write ends the stream. Errors are thrown, after the codec state has been released.
 */
#include "OggWriter.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include <vorbis/vorbisenc.h>

namespace sfxgen {

namespace {

constexpr int kSerial = 0x54696e74;

// Closes the file on every way out of writeOggVorbis, exceptions included; the codec state is
// released separately by cleanup.
struct File {
  std::FILE* f;
  ~File() {
    if (f) std::fclose(f);
  }
};

void writePage(std::FILE* f, const ogg_page& page) {
  if (std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), f) != static_cast<size_t>(page.header_len) ||
      std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), f) != static_cast<size_t>(page.body_len))
    throw std::runtime_error("cannot write");
}

}  // namespace

void writeOggVorbis(const std::string& path, const Channels& samples, int sampleRate, double quality,
                    const std::string& title) {
  if (samples.empty() || samples[0].empty()) throw std::runtime_error("no samples to encode");
  vorbis_info vi;
  vorbis_info_init(&vi);
  // On refusal only vi has been set up, so it alone is cleared here.
  if (vorbis_encode_init_vbr(&vi, static_cast<long>(samples.size()), sampleRate, static_cast<float>(quality)) != 0) {
    vorbis_info_clear(&vi);
    throw std::runtime_error("the encoder refuses rate " + std::to_string(sampleRate));
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "TITLE", title.c_str());
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, kSerial);

  // Releases in the reverse order of setup, since the later objects refer to the earlier ones.
  // Each exit from here on must call it exactly once.
  auto cleanup = [&] {
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
  };

  File out{std::fopen(path.c_str(), "wb")};
  if (!out.f) {
    cleanup();
    throw std::runtime_error("cannot open " + path + " for writing");
  }
  try {
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    // The audio starts on a fresh page, as players expect.
    while (ogg_stream_flush(&os, &page) != 0) writePage(out.f, page);

    const size_t chunk = 4096;
    size_t pos = 0;
    bool eos = false;
    while (!eos) {
      // 10000 samples go in as 4096, 4096 and 1808; the next round finds n = 0 and marks the end.
      // The length comes from channel 0, so the other channels must be at least as long.
      const size_t n = std::min(chunk, samples[0].size() - pos);
      if (n == 0) {
        vorbis_analysis_wrote(&vd, 0);
      } else {
        float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
        for (size_t c = 0; c < samples.size(); ++c)
          for (size_t i = 0; i < n; ++i) buffer[c][i] = samples[c][pos + i];
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        pos += n;
      }
      // A chunk may complete no block or several, because the encoder holds samples back for
      // overlapping blocks; hence the loop.
      while (vorbis_analysis_blockout(&vd, &vb) == 1) {
        vorbis_analysis(&vb, nullptr);
        vorbis_bitrate_addblock(&vb);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&vd, &packet)) {
          ogg_stream_packetin(&os, &packet);
          // Pageout hands over a page only when enough data has gathered, so packets can wait here
          // across chunks.
          while (!eos && ogg_stream_pageout(&os, &page) != 0) {
            writePage(out.f, page);
            if (ogg_page_eos(&page)) eos = true;
          }
        }
      }
      if (n == 0 && !eos) {
        // Everything is out once the encoder has no more blocks after the end mark.
        while (ogg_stream_flush(&os, &page) != 0) writePage(out.f, page);
        eos = true;
      }
    }
  } catch (...) {
    cleanup();
    throw;
  }
  cleanup();
}

}  // namespace sfxgen
