// The game's own mixer: every voice of every clip and song is mixed here, in floating point,
// on the desktop (SDL's audio thread asks it for each block) and in the browser (the page schedules
// the blocks it mixes) alike, so both sound the same.
//
// - Buses: each voice goes to the music, effects or interface bus; each bus has its volume.
// - Ducking: while the effects bus sounds, the music bus is lowered a little (at most
//   kDuckDepth), and comes back over about a third of a second.
// - Voice limit: at most a clip's `voice_limit` voices of it sound at once (kDefaultVoiceLimit
//   when 0); the oldest gives way with a short fade. A fan of 40 bullets is a few voices.
// - Songs: a song voice starts its notes on their exact samples and, when looping, starts the
//   next pass at once, while the notes of the last pass ring on: the loop point has no seam.
//   Stopping a song fades it out over kMusicFade; a song started while another fades out fades
//   in over the same time (a crossfade).
// - The master: the listener's volume (ramped, never a step), then a limiter that holds every
//   sample under kCeiling. Nothing the mixer puts out reaches full scale; a master volume of 0
//   gives digital silence.
//
// Voices are kept in a fixed table: starting, mixing and stopping allocate nothing. The game
// thread starts and stops voices while the sound card's thread mixes: every call takes the
// mixer's lock (there is no lock in the single-threaded browser build).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#if !defined(__wasi__)
#include <mutex>
#endif

#include "platform/audio/audio.hpp"
#include "platform/audio/song.hpp"

namespace sd {

class Mixer {
public:
  static constexpr int kRate = 44100;
  static constexpr int kDefaultVoiceLimit = 4;
  static constexpr std::size_t kVoices = 128;  // clip voices and song notes together
  static constexpr float kCeiling = 0.89f;     // -1 dB of full scale
  static constexpr float kMusicFade = 1.f;     // seconds
  static constexpr float kDuckDepth = 0.3f;    // the music's lowest level under effects: 1 - this
  static constexpr int kBlock = 256;           // frames mixed with one set of ramps
  static constexpr float kMaxBusVolume = 2.f;

  using Handle = std::uint32_t;  // 0: no voice

  explicit Mixer(int rate = kRate);
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  int rate() const { return rate_; }

  // Starts the clip's samples or its song; 0 when the clip has neither.
  Handle start(const ClipRef& clip, Bus bus, float volume, float pitch, bool loop);
  // A song fades out over kMusicFade; a clip stops after a fade of a few milliseconds.
  void stop(Handle voice);
  void set_volume(Handle voice, float volume);
  // Whether the voice still sounds (a stopped voice sounds until its fade is over).
  bool sounding(Handle voice) const;

  // 0 to kMaxBusVolume: a bus may lift what is mixed quieter than it should be heard.
  void set_bus_volume(Bus bus, float volume);
  float bus_volume(Bus bus) const;
  // The listener's volume (0 when muted or held); the mixer ramps to it.
  void set_master(float volume);

  // Voices in use now (clips, songs and the notes of songs).
  int voices_in_use() const;
  // The largest number of voices of one clip that sounded at once since the last call.
  int take_most_of_one_clip();

  // Mixes the next `frames` frames, interleaved stereo, into `out` (overwritten).
  void mix(float* out, int frames);
  // The same as 16-bit samples for `channels` output channels (1: the two sides averaged;
  // more than 2: the rest silent).
  void mix_s16(std::int16_t* out, int frames, int channels = 2);

private:
  struct Voice {
    bool used = false;
    std::uint32_t generation = 0;
    std::uint64_t order = 0;  // start order, for giving way
    ClipRef clip;             // holds the samples or the song
    const std::int16_t* samples = nullptr;
    std::size_t frames = 0;
    int channels = 1;
    double pos = 0.0;   // in source frames
    double step = 1.0;  // source frames per output frame
    int delay = 0;      // output frames before the first sample (a note inside a block)
    Bus bus = Bus::Effects;
    float volume = 1.f;
    float pan_l = 1.f, pan_r = 1.f;
    bool loop = false;
    float fade = 1.f;  // 0..1, times the volume
    float fade_step = 0.f;
    bool releasing = false;  // fading to its end
    // A song's voice: its notes are voices of their own whose `parent` is this voice.
    const Song* song = nullptr;
    std::int64_t song_pos = 0;  // output frames into the pass
    std::int64_t pass = 0;      // output frames of a pass
    std::size_t next_note = 0;
    bool song_over = false;  // a song that does not loop, past its last note
    int parent = -1;
    std::uint32_t parent_generation = 0;
    int children = 0;
    float gain_now = 0.f;  // the song voice's gain at the start of this block (for its notes)
    float gain_next = 0.f;
  };

  Handle handle_of(std::size_t slot) const;
  Voice* find(Handle h);
  const Voice* find(Handle h) const;
  std::size_t free_slot();
  void release(std::size_t slot);
  void begin_fade_out(Voice& v, float seconds);
  void start_note(std::size_t song_slot, const SongNote& note, int delay);
  void schedule_notes(std::size_t slot, int frames);
  void mix_block(float* out, int frames);

  int rate_;
  std::array<Voice, kVoices> voices_{};
  std::uint64_t order_ = 0;
  // The balance of the game's mix: the songs are written to peak under half of full scale and
  // lifted here; effects come down to leave them room.
  std::array<float, kBusCount> bus_volume_{1.5f, 0.55f, 0.6f};
  float master_target_ = 1.f, master_ = 1.f;
  float duck_env_ = 0.f, duck_ = 1.f;
  float limiter_gain_ = 1.f;
  int most_of_one_clip_ = 0;
  std::array<float, static_cast<std::size_t>(kBlock) * 2 * kBusCount> bus_buf_{};
#if defined(__wasi__)
  struct NoLock {
    void lock() {}
    void unlock() {}
  };
  mutable NoLock lock_;
#else
  mutable std::mutex lock_;
#endif
};

// Writes interleaved 16-bit stereo frames to a WAV file, for listening to runs.
bool write_wav(const char* path, const std::vector<std::int16_t>& stereo, int rate);

}  // namespace sd
