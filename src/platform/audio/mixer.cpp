#include "platform/audio/mixer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sd {

namespace {

// Holds the mixer's lock for a scope (the browser build's lock does nothing).
template <class M>
class Hold {
public:
  explicit Hold(M& m) : m_(m) { m_.lock(); }
  ~Hold() { m_.unlock(); }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

private:
  M& m_;
};

constexpr float kClipFade = 0.005f;       // seconds: a clip that gives way or is stopped
constexpr float kMasterRamp = 0.01f;      // seconds from silence to full volume
constexpr float kDuckRelease = 0.35f;     // seconds for the music to come back
constexpr float kDuckFull = 0.25f;        // effects at this level duck the music fully
constexpr float kLimiterRelease = 0.08f;  // seconds

float clamp01(float v) { return std::clamp(std::isfinite(v) ? v : 0.f, 0.f, 1.f); }

}  // namespace

Mixer::Mixer(int rate) : rate_(rate > 0 ? rate : kRate) {}

Mixer::Handle Mixer::handle_of(std::size_t slot) const {
  // The slot in the low byte, its generation above: a handle of a voice that ended finds nothing.
  return (voices_[slot].generation << 8) | static_cast<Handle>(slot + 1);
}

Mixer::Voice* Mixer::find(Handle h) {
  const std::size_t slot = (h & 0xffu);
  if (slot == 0 || slot > kVoices) return nullptr;
  Voice& v = voices_[slot - 1];
  return v.used && (v.generation & 0xffffffu) == ((h >> 8) & 0xffffffu) ? &v : nullptr;
}

const Mixer::Voice* Mixer::find(Handle h) const { return const_cast<Mixer*>(this)->find(h); }

std::size_t Mixer::free_slot() {
  for (std::size_t i = 0; i < kVoices; ++i)
    if (!voices_[i].used) return i;
  // All in use: the oldest clip voice gives way (a song and its notes stay).
  std::size_t oldest = kVoices;
  for (std::size_t i = 0; i < kVoices; ++i) {
    const Voice& v = voices_[i];
    if (v.song || v.parent >= 0) continue;
    if (oldest == kVoices || v.order < voices_[oldest].order) oldest = i;
  }
  if (oldest == kVoices) {  // only songs and notes: the oldest note
    for (std::size_t i = 0; i < kVoices; ++i)
      if (voices_[i].parent >= 0 && (oldest == kVoices || voices_[i].order < voices_[oldest].order)) oldest = i;
  }
  if (oldest == kVoices) return kVoices;
  release(oldest);
  return oldest;
}

void Mixer::release(std::size_t slot) {
  Voice& v = voices_[slot];
  if (!v.used) return;
  if (v.parent >= 0 && static_cast<std::size_t>(v.parent) < kVoices) {
    Voice& p = voices_[static_cast<std::size_t>(v.parent)];
    if (p.used && p.generation == v.parent_generation && p.children > 0) --p.children;
  }
  if (v.song) {  // the notes of a song end with it
    for (std::size_t i = 0; i < kVoices; ++i) {
      Voice& n = voices_[i];
      if (n.used && n.parent == static_cast<int>(slot) && n.parent_generation == v.generation) {
        n.parent = -1;
        release(i);
      }
    }
  }
  const std::uint32_t generation = v.generation + 1;
  v = Voice{};
  v.generation = generation & 0xffffffu;
}

void Mixer::begin_fade_out(Voice& v, float seconds) {
  v.releasing = true;
  const float frames = std::max(1.f, seconds * static_cast<float>(rate_));
  v.fade_step = std::min(v.fade_step, -1.f / frames);
  if (v.fade_step >= 0.f) v.fade_step = -1.f / frames;
}

Mixer::Handle Mixer::start(const ClipRef& clip, Bus bus, float volume, float pitch, bool loop) {
  if (!clip) return 0;
  const bool has_song = clip->song && clip->song->pass_frames(rate_) > 0;
  const bool has_samples = !clip->samples.empty() && clip->channels > 0 && clip->sample_rate > 0;
  if (!has_song && !has_samples) return 0;
  const Hold hold(lock_);
  if (has_samples && !has_song) {
    // The clip's voice limit: the oldest of its voices beyond it fades away.
    const int limit = clip->voice_limit > 0 ? clip->voice_limit : kDefaultVoiceLimit;
    int count = 0;
    std::size_t oldest = kVoices;
    for (std::size_t i = 0; i < kVoices; ++i) {
      const Voice& v = voices_[i];
      if (!v.used || v.releasing || v.clip.get() != clip.get()) continue;
      ++count;
      if (oldest == kVoices || v.order < voices_[oldest].order) oldest = i;
    }
    if (count >= limit && oldest < kVoices) begin_fade_out(voices_[oldest], kClipFade);
  }
  const std::size_t slot = free_slot();
  if (slot == kVoices) return 0;
  Voice& v = voices_[slot];
  v.used = true;
  v.order = ++order_;
  v.clip = clip;
  v.bus = bus;
  v.volume = clamp01(volume);
  v.loop = loop;
  v.fade = 1.f;
  v.fade_step = 0.f;
  if (has_song) {
    v.song = clip->song.get();
    v.pass = clip->song->pass_frames(rate_);
    v.song_pos = 0;
    v.next_note = 0;
    // A looping song that starts while another fades out comes in over the same time (a
    // stinger, which does not loop, comes in at once).
    for (const Voice& o : voices_)
      if (loop && o.used && o.song && o.releasing && o.bus == bus && &o != &v) {
        v.fade = 0.f;
        v.fade_step = 1.f / (kMusicFade * static_cast<float>(rate_));
        break;
      }
    v.gain_now = v.gain_next = v.volume * v.fade;
  } else {
    v.samples = clip->samples.data();
    v.channels = clip->channels;
    v.frames = clip->samples.size() / static_cast<std::size_t>(clip->channels);
    const float p = std::isfinite(pitch) && pitch > 0.f ? std::clamp(pitch, 0.25f, 4.f) : 1.f;
    v.step = static_cast<double>(clip->sample_rate) / static_cast<double>(rate_) * static_cast<double>(p);
  }
  return handle_of(slot);
}

void Mixer::stop(Handle h) {
  const Hold hold(lock_);
  Voice* v = find(h);
  if (!v) return;
  begin_fade_out(*v, v->song ? kMusicFade : kClipFade);
}

void Mixer::set_volume(Handle h, float volume) {
  const Hold hold(lock_);
  if (Voice* v = find(h)) v->volume = clamp01(volume);
}

bool Mixer::sounding(Handle h) const {
  const Hold hold(lock_);
  return find(h) != nullptr;
}

void Mixer::set_bus_volume(Bus bus, float volume) {
  const Hold hold(lock_);
  bus_volume_[static_cast<std::size_t>(bus)] = std::clamp(std::isfinite(volume) ? volume : 0.f, 0.f, kMaxBusVolume);
}

float Mixer::bus_volume(Bus bus) const {
  const Hold hold(lock_);
  return bus_volume_[static_cast<std::size_t>(bus)];
}

void Mixer::set_master(float volume) {
  const Hold hold(lock_);
  master_target_ = clamp01(volume);
}

int Mixer::voices_in_use() const {
  const Hold hold(lock_);
  int n = 0;
  for (const Voice& v : voices_) n += v.used ? 1 : 0;
  return n;
}

int Mixer::take_most_of_one_clip() {
  const Hold hold(lock_);
  const int most = most_of_one_clip_;
  most_of_one_clip_ = 0;
  return most;
}

void Mixer::start_note(std::size_t song_slot, const SongNote& note, int delay) {
  Voice& song = voices_[song_slot];
  if (note.sound >= song.song->sounds.size()) return;
  const std::vector<std::int16_t>& sound = song.song->sounds[note.sound];
  if (sound.empty() || note.gain <= 0.f) return;
  const std::size_t slot = free_slot();
  if (slot == kVoices) return;
  Voice& n = voices_[slot];
  n.used = true;
  n.order = ++order_;
  n.samples = sound.data();
  n.frames = sound.size();
  n.channels = 1;
  n.step = static_cast<double>(song.song->rate) / static_cast<double>(rate_);
  n.delay = delay;
  n.bus = song.bus;
  n.volume = clamp01(note.gain);
  const float pan = std::clamp(note.pan, -1.f, 1.f);
  n.pan_l = std::min(1.f, 1.f - pan);
  n.pan_r = std::min(1.f, 1.f + pan);
  n.parent = static_cast<int>(song_slot);
  n.parent_generation = song.generation;
  ++song.children;
}

void Mixer::schedule_notes(std::size_t slot, int frames) {
  Voice& v = voices_[slot];
  const Song& s = *v.song;
  const double to_frames = static_cast<double>(rate_);
  int done = 0;
  while (done < frames && !v.song_over) {
    const std::int64_t left_in_pass = v.pass - v.song_pos;
    const int span = static_cast<int>(std::min<std::int64_t>(frames - done, left_in_pass));
    while (v.next_note < s.notes.size()) {
      const SongNote& note = s.notes[v.next_note];
      const auto at = static_cast<std::int64_t>(std::llround(note.at * to_frames));
      if (at >= v.song_pos + span) break;
      start_note(slot, note, done + static_cast<int>(std::max<std::int64_t>(0, at - v.song_pos)));
      ++v.next_note;
    }
    v.song_pos += span;
    done += span;
    if (v.song_pos >= v.pass) {
      if (v.loop) {
        v.song_pos = 0;
        v.next_note = 0;
      } else {
        v.song_over = true;
      }
    }
  }
}

void Mixer::mix_block(float* out, int frames) {
  bus_buf_.fill(0.f);  // each bus has a whole block's room, whatever this block's length
  const auto n = static_cast<float>(frames);
  // Songs first: their notes for this block, and the gain their notes follow.
  for (std::size_t i = 0; i < kVoices; ++i) {
    Voice& v = voices_[i];
    if (!v.used || !v.song) continue;
    schedule_notes(i, frames);
    v.gain_now = v.volume * v.fade;
    v.fade = std::clamp(v.fade + v.fade_step * n, 0.f, 1.f);
    v.gain_next = v.volume * v.fade;
  }
  int per_clip_most = 0;
  for (std::size_t i = 0; i < kVoices; ++i) {
    Voice& v = voices_[i];
    if (!v.used || v.song) continue;
    float g0 = 0.f, g1 = 0.f;
    if (v.parent >= 0) {
      const Voice& p = voices_[static_cast<std::size_t>(v.parent)];
      if (!p.used || p.generation != v.parent_generation) {
        release(i);
        continue;
      }
      g0 = p.gain_now * v.volume;
      g1 = p.gain_next * v.volume;
    } else {
      g0 = v.volume * v.fade;
      v.fade = std::clamp(v.fade + v.fade_step * n, 0.f, 1.f);
      g1 = v.volume * v.fade;
      if (v.clip && !v.releasing) {
        int same = 0;
        for (const Voice& o : voices_) same += (o.used && !o.releasing && o.clip == v.clip) ? 1 : 0;
        per_clip_most = std::max(per_clip_most, same);
      }
    }
    float* buf = bus_buf_.data() + static_cast<std::size_t>(v.bus) * kBlock * 2;
    const float dg = (g1 - g0) / n;
    bool ended = false;
    for (int f = v.delay; f < frames; ++f) {
      if (v.pos >= static_cast<double>(v.frames)) {
        if (!v.loop) {
          ended = true;
          break;
        }
        v.pos = std::fmod(v.pos, static_cast<double>(v.frames));
      }
      const auto k = static_cast<std::size_t>(v.pos);
      const auto frac = static_cast<float>(v.pos - static_cast<double>(k));
      std::size_t k1 = k + 1;
      const bool past = k1 >= v.frames;
      if (past) k1 = 0;
      const float g = (g0 + dg * static_cast<float>(f)) * (1.f / 32768.f);
      float l = 0.f, r = 0.f;
      if (v.channels == 1) {
        const float a = v.samples[k];
        const float b = past && !v.loop ? 0.f : static_cast<float>(v.samples[k1]);
        l = r = a + (b - a) * frac;
      } else {
        const std::size_t c = static_cast<std::size_t>(v.channels);
        const float al = v.samples[k * c], ar = v.samples[k * c + 1];
        const float bl = past && !v.loop ? 0.f : static_cast<float>(v.samples[k1 * c]);
        const float br = past && !v.loop ? 0.f : static_cast<float>(v.samples[k1 * c + 1]);
        l = al + (bl - al) * frac;
        r = ar + (br - ar) * frac;
      }
      const auto at = 2 * static_cast<std::size_t>(f);
      buf[at] += l * g * v.pan_l;
      buf[at + 1] += r * g * v.pan_r;
      v.pos += v.step;
    }
    v.delay = std::max(0, v.delay - frames);
    if (ended || (v.releasing && v.fade <= 0.f)) release(i);
  }
  most_of_one_clip_ = std::max(most_of_one_clip_, per_clip_most);
  // Songs that are over: faded out, or past their last note with no note left ringing.
  for (std::size_t i = 0; i < kVoices; ++i) {
    Voice& v = voices_[i];
    if (v.used && v.song && ((v.releasing && v.fade <= 0.f) || (v.song_over && v.children == 0))) release(i);
  }

  // The effects' level ducks the music; the buses meet at the master.
  const float* music = bus_buf_.data();
  const float* effects = bus_buf_.data() + static_cast<std::size_t>(Bus::Effects) * kBlock * 2;
  const float* ui = bus_buf_.data() + static_cast<std::size_t>(Bus::Interface) * kBlock * 2;
  float effects_peak = 0.f;
  for (int f = 0; f < frames * 2; ++f) effects_peak = std::max(effects_peak, std::abs(effects[f]));
  effects_peak *= bus_volume_[static_cast<std::size_t>(Bus::Effects)];
  const float release = std::exp(-n / (kDuckRelease * static_cast<float>(rate_)));
  duck_env_ = std::max(effects_peak, duck_env_ * release);
  const float duck_target = 1.f - kDuckDepth * std::min(1.f, duck_env_ / kDuckFull);
  const float duck0 = duck_;
  duck_ = duck_target;
  const float master_step = 1.f / (kMasterRamp * static_cast<float>(rate_));
  const float limiter_release = 1.f - std::exp(-1.f / (kLimiterRelease * static_cast<float>(rate_)));
  const float bm = bus_volume_[static_cast<std::size_t>(Bus::Music)];
  const float be = bus_volume_[static_cast<std::size_t>(Bus::Effects)];
  const float bi = bus_volume_[static_cast<std::size_t>(Bus::Interface)];
  for (int f = 0; f < frames; ++f) {
    const float duck = duck0 + (duck_ - duck0) * (static_cast<float>(f) / n);
    if (master_ < master_target_)
      master_ = std::min(master_target_, master_ + master_step);
    else if (master_ > master_target_)
      master_ = std::max(master_target_, master_ - master_step);
    const auto at = 2 * static_cast<std::size_t>(f);
    float l = (music[at] * bm * duck + effects[at] * be + ui[at] * bi) * master_;
    float r = (music[at + 1] * bm * duck + effects[at + 1] * be + ui[at + 1] * bi) * master_;
    // The limiter: down at once to hold the peak under the ceiling, back up smoothly.
    const float peak = std::max(std::abs(l), std::abs(r));
    const float need = peak > kCeiling ? kCeiling / peak : 1.f;
    if (need < limiter_gain_)
      limiter_gain_ = need;
    else
      limiter_gain_ += (1.f - limiter_gain_) * limiter_release;
    l *= limiter_gain_;
    r *= limiter_gain_;
    if (!std::isfinite(l)) l = 0.f;
    if (!std::isfinite(r)) r = 0.f;
    out[at] = std::clamp(l, -kCeiling, kCeiling);
    out[at + 1] = std::clamp(r, -kCeiling, kCeiling);
  }
}

void Mixer::mix(float* out, int frames) {
  if (!out || frames <= 0) return;
  const Hold hold(lock_);
  for (int done = 0; done < frames; done += kBlock)
    mix_block(out + 2 * static_cast<std::ptrdiff_t>(done), std::min(kBlock, frames - done));
}

void Mixer::mix_s16(std::int16_t* out, int frames, int channels) {
  if (!out || frames <= 0 || channels <= 0) return;
  std::array<float, static_cast<std::size_t>(kBlock) * 2> block{};
  for (int done = 0; done < frames; done += kBlock) {
    const int n = std::min(kBlock, frames - done);
    mix(block.data(), n);
    for (int f = 0; f < n; ++f) {
      const float l = block[2 * static_cast<std::size_t>(f)], r = block[2 * static_cast<std::size_t>(f) + 1];
      std::int16_t* o = out + static_cast<std::ptrdiff_t>(done + f) * channels;
      if (channels == 1) {
        o[0] = static_cast<std::int16_t>(std::lrint((l + r) * 0.5f * 32767.f));
        continue;
      }
      o[0] = static_cast<std::int16_t>(std::lrint(l * 32767.f));
      o[1] = static_cast<std::int16_t>(std::lrint(r * 32767.f));
      for (int c = 2; c < channels; ++c) o[c] = 0;
    }
  }
}

bool write_wav(const char* path, const std::vector<std::int16_t>& stereo, int rate) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  const auto data = static_cast<std::uint32_t>(stereo.size() * sizeof(std::int16_t));
  const auto put32 = [f](std::uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
  };
  const auto put16 = [f](std::uint16_t v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
  };
  std::fwrite("RIFF", 1, 4, f);
  put32(36 + data);
  std::fwrite("WAVEfmt ", 1, 8, f);
  put32(16);
  put16(1);  // PCM
  put16(2);
  put32(static_cast<std::uint32_t>(rate));
  put32(static_cast<std::uint32_t>(rate) * 4);
  put16(4);
  put16(16);
  std::fwrite("data", 1, 4, f);
  put32(data);
  for (std::int16_t s : stereo) put16(static_cast<std::uint16_t>(s));
  const bool ok = std::ferror(f) == 0;
  return std::fclose(f) == 0 && ok;
}

}  // namespace sd
