// Writes the Ogg Vorbis fixtures of the audio tests: sine tones of a known
// length. Build and run once:
//   g++ -O2 make_tones.cpp $(pkg-config --cflags --libs vorbisenc vorbis ogg) -o /tmp/make_tones
//   /tmp/make_tones .
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

static bool writeTone(const std::string& path, int rate, int channels, long samples, double hz) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, 0.1f) != 0) return false;
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 4242);  // fixed serial: the files are reproducible
  ogg_packet header, comm, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comm);
  ogg_stream_packetin(&os, &code);
  ogg_page og;
  while (ogg_stream_flush(&os, &og)) {
    std::fwrite(og.header, 1, og.header_len, out);
    std::fwrite(og.body, 1, og.body_len, out);
  }
  const long chunk = 1024;
  long done = 0;
  bool eos = false;
  while (!eos) {
    const long n = std::min(chunk, samples - done);
    if (n > 0) {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (long i = 0; i < n; ++i) {
        const float v = static_cast<float>(0.3 * std::sin(2 * M_PI * hz * (done + i) / rate));
        for (int c = 0; c < channels; ++c) buf[c][i] = v;
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    } else {
      vorbis_analysis_wrote(&vd, 0);
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout_fill(&os, &og, 1024)) {  // small pages: cuts fall between them
          std::fwrite(og.header, 1, og.header_len, out);
          std::fwrite(og.body, 1, og.body_len, out);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  std::fclose(out);
  return true;
}

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : ".";
  // 300 ms at 22050 Hz mono; 1.5 s at 44100 Hz stereo, long enough to span many pages.
  bool ok = writeTone(dir + "/tone300.ogg", 22050, 1, 6615, 440) &&
            writeTone(dir + "/tone1500.ogg", 44100, 2, 66150, 660);
  return ok ? 0 : 1;
}
