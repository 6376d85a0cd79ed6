// SDL_mixer back-end. Effects are chunks on 32 mixer channels; a stream is
// SDL_mixer's music, shown on whichever channel it was played on.
//
// The library is opened once the audio subsystem is up (after the first
// frame), so neither it nor its decoders are mapped before then.
//
// SDL_mixer reports finished channels from its audio thread. Those callbacks
// only bump atomic counters; the game thread compares them with what it saw
// when it started the channel, so no game code ever runs on the audio thread.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#ifdef TINTARA_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

#include "base/FileReader.h"
#include "engine/Log.h"
#include "engine/audio/AudioDevice.h"
#include "engine/system/SharedLibrary.h"

namespace engine {
namespace {

constexpr int kChannels = 32;

#define TINTARA_MIXER_FUNCTIONS(X)                                                                       \
  X(Init) X(Quit) X(OpenAudio) X(CloseAudio) X(QuerySpec) X(AllocateChannels) X(ChannelFinished)         \
  X(HookMusicFinished) X(LoadWAV_RW) X(LoadMUS_RW) X(FreeChunk) X(FreeMusic) X(MusicDuration)            \
  X(PlayChannel) X(PlayMusic) X(HaltChannel) X(HaltMusic) X(Volume) X(VolumeMusic) X(MasterVolume)       \
  X(Pause) X(Resume) X(PauseMusic) X(ResumeMusic)

// SDL_mixer's functions, each with its header's type.
struct Mixer {
  explicit Mixer(const std::string& soname) : library(soname) {}
  SharedLibrary library;
#define TINTARA_MIXER_MEMBER(name) decltype(&Mix_##name) name = TINTARA_SYMBOL(library, Mix_##name);
  TINTARA_MIXER_FUNCTIONS(TINTARA_MIXER_MEMBER)
#undef TINTARA_MIXER_MEMBER
};

// The library stays open once opened; null with the reason when it cannot be.
const Mixer* openMixer(const std::string& soname, std::string& why) {
  static std::vector<std::unique_ptr<Mixer>> opened;  // one caller at a time: see mixerOpen
  for (const auto& mixer : opened)
    if (mixer->library.soname() == soname) return mixer.get();
  auto mixer = std::make_unique<Mixer>(soname);
  if (!mixer->library.ok()) {
    why = mixer->library.error();
    return nullptr;
  }
  opened.push_back(std::move(mixer));
  return opened.back().get();
}

// The open mixer's functions (one device at a time).
const Mixer* mix = nullptr;

// One mixer device at a time: SDL_mixer's callbacks carry no user data.
std::atomic<bool> mixerOpen{false};
std::array<std::atomic<std::uint32_t>, kChannels> channelDone{};
std::atomic<std::uint32_t> musicDone{0};

void SDLCALL onChannelFinished(int channel) {
  if (channel >= 0 && channel < kChannels) channelDone[channel].fetch_add(1, std::memory_order_release);
}
void SDLCALL onMusicFinished() { musicDone.fetch_add(1, std::memory_order_release); }

int mixVolume(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * MIX_MAX_VOLUME)); }

class MixerClip : public AudioClip {
 public:
  MixerClip(Mix_Chunk* chunk, Mix_Music* music, double ms, std::shared_ptr<const std::string> bytes = {})
      : chunk(chunk), music(music), bytes_(std::move(bytes)), ms_(ms) {}
  ~MixerClip() override { free(); }
  double durationMs() const override { return ms_; }
  void free() {
    if (chunk) mix->FreeChunk(chunk);
    if (music) mix->FreeMusic(music);
    chunk = nullptr;
    music = nullptr;
  }
  Mix_Chunk* chunk;
  Mix_Music* music;

 private:
  // A stream plays from the file's bytes for as long as it lives.
  std::shared_ptr<const std::string> bytes_;
  double ms_;
};

class MixerAudioDevice : public AudioDevice {
 public:
  MixerAudioDevice(int frequency, Uint16 format, int outChannels)
      : frequency_(frequency), format_(format), outChannels_(outChannels) {
    volumes_.fill(1.0);
    mix->ChannelFinished(onChannelFinished);
    mix->HookMusicFinished(onMusicFinished);
  }

  ~MixerAudioDevice() override {
    mix->ChannelFinished(nullptr);
    mix->HookMusicFinished(nullptr);
    mix->HaltChannel(-1);
    mix->HaltMusic();
    // Handles may outlive the device; their data goes before the mixer closes.
    for (auto& weak : clips_) {
      if (auto clip = weak.lock()) clip->free();
    }
    mix->CloseAudio();
    mix->Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    mixerOpen = false;
  }

  bool audible() const override { return true; }
  bool oneStreamAtATime() const override { return true; }
  std::string describe() const override {
    return "SDL_mixer " + std::to_string(frequency_) + " Hz, " + std::to_string(outChannels_) + " channels out, " +
           std::to_string(kChannels) + " mixer channels";
  }

  std::shared_ptr<AudioClip> load(const std::filesystem::path& path, AudioKind kind) override {
    std::shared_ptr<MixerClip> clip;
    FileRead file = readFile(path, FileKind::Resource);
    if (!file.ok()) {
      log("Audio: " + file.error);
      return nullptr;
    }
    auto bytes = std::make_shared<const std::string>(std::move(file.bytes));
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    if (kind == AudioKind::Stream) {
      Mix_Music* music = mix->LoadMUS_RW(rw, 1);
      if (!music) return failed(path);
      const double seconds = mix->MusicDuration(music);
      clip = std::make_shared<MixerClip>(nullptr, music, seconds > 0 ? seconds * 1000.0 : 0.0, bytes);
    } else {
      Mix_Chunk* chunk = mix->LoadWAV_RW(rw, 1);
      if (!chunk) return failed(path);
      const int frameBytes = outChannels_ * (SDL_AUDIO_BITSIZE(format_) / 8);
      const double ms = frameBytes > 0 ? 1000.0 * chunk->alen / (static_cast<double>(frameBytes) * frequency_) : 0.0;
      clip = std::make_shared<MixerClip>(chunk, nullptr, ms);
    }
    std::erase_if(clips_, [](const std::weak_ptr<MixerClip>& w) { return w.expired(); });
    clips_.push_back(clip);
    return clip;
  }

  bool start(int channel, const std::shared_ptr<AudioClip>& base, int loops, double) override {
    auto* clip = dynamic_cast<MixerClip*>(base.get());
    if (!valid(channel) || !clip) return false;
    halt(channel);
    if (clip->music) {
      // SDL_mixer has one music: a stream started elsewhere moves here.
      if (musicChannel_ >= 0) halt(musicChannel_);
      mix->VolumeMusic(mixVolume(volumes_[channel] * master_));
      // Nothing plays here now, so the next count can only be this clip's end,
      // even when it comes before Mix_PlayMusic returns.
      musicSeen_ = musicDone.load(std::memory_order_acquire);
      // Its count is plays, not repeats.
      if (mix->PlayMusic(clip->music, loops < 0 ? -1 : loops + 1) != 0) {
        log(std::string("Audio: ") + Mix_GetError());
        return false;
      }
      musicChannel_ = channel;
      return true;
    }
    if (!clip->chunk) return false;
    seen_[channel] = channelDone[channel].load(std::memory_order_acquire);
    if (mix->PlayChannel(channel, clip->chunk, loops) < 0) {
      log(std::string("Audio: ") + Mix_GetError());
      return false;
    }
    chunkOn_[channel] = true;
    return true;
  }

  void halt(int channel) override {
    if (!valid(channel)) return;
    if (channel == musicChannel_) {
      mix->HaltMusic();
      musicChannel_ = -1;
    }
    if (chunkOn_[channel]) {
      mix->HaltChannel(channel);
      chunkOn_[channel] = false;
    }
  }

  bool playing(int channel, double) const override {
    if (!valid(channel)) return false;
    if (channel == musicChannel_) return musicDone.load(std::memory_order_acquire) == musicSeen_;
    return chunkOn_[channel] && channelDone[channel].load(std::memory_order_acquire) == seen_[channel];
  }

  void setVolume(int channel, double volume) override {
    if (!valid(channel)) return;
    volumes_[channel] = volume;
    mix->Volume(channel, mixVolume(volume));
    if (channel == musicChannel_) mix->VolumeMusic(mixVolume(volume * master_));
  }

  void setMasterVolume(double volume) override {
    master_ = volume;
    mix->MasterVolume(mixVolume(volume));
    // The master volume does not reach SDL_mixer's music.
    if (musicChannel_ >= 0) mix->VolumeMusic(mixVolume(volumes_[musicChannel_] * master_));
  }

  void setPaused(bool paused) override {
    if (paused) {
      mix->Pause(-1);
      mix->PauseMusic();
    } else {
      mix->Resume(-1);
      mix->ResumeMusic();
    }
  }

  void release(AudioClip& base) override {
    auto* clip = dynamic_cast<MixerClip*>(&base);
    if (!clip) return;
    if (clip->music && musicChannel_ >= 0) halt(musicChannel_);
    clip->free();
  }

 private:
  static bool valid(int channel) { return channel >= 0 && channel < kChannels; }
  static std::shared_ptr<AudioClip> failed(const std::filesystem::path& path) {
    log("Audio: " + path.string() + ": " + Mix_GetError());
    return nullptr;
  }

  int frequency_;
  Uint16 format_;
  int outChannels_;
  std::array<double, kChannels> volumes_{};
  double master_ = 1.0;
  std::array<bool, kChannels> chunkOn_{};
  std::array<std::uint32_t, kChannels> seen_{};
  int musicChannel_ = -1;
  std::uint32_t musicSeen_ = 0;
  std::vector<std::weak_ptr<MixerClip>> clips_;
};

}  // namespace

#ifdef TINTARA_HAVE_ALSA
// ALSA prints its own lines on stderr when a machine has no sound card; the
// game says so once, in its log, when the device cannot be opened.
static void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

std::unique_ptr<AudioDevice> makeMixerAudioDevice(const std::string& library) {
#ifdef TINTARA_HAVE_ALSA
  snd_lib_error_set_handler(quietAlsa);
#endif
  if (mixerOpen.exchange(true)) return makeSilentAudioDevice("the mixer is already in use");
  auto fail = [](const std::string& why, bool quitAudio) {
    if (quitAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    mixerOpen = false;
    log("Audio: " + why + "; the game goes on without sound");
    return makeSilentAudioDevice(why);
  };
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(std::string("no audio: ") + SDL_GetError(), false);
  std::string why;
  mix = openMixer(library, why);
  if (!mix) return fail("no mixer library: " + why, true);
  if ((mix->Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) log(std::string("Audio: no Ogg decoder: ") + Mix_GetError());
  if (mix->OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    const std::string why = std::string("cannot open the audio device: ") + Mix_GetError();
    mix->Quit();
    return fail(why, true);
  }
  mix->AllocateChannels(kChannels);
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  mix->QuerySpec(&frequency, &format, &channels);
  return std::make_unique<MixerAudioDevice>(frequency, format, channels);
}

}  // namespace engine
