#include "platform/music/music.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>
#include <tuple>

#include "platform/music/score.hpp"
#include "platform/synth/synth.hpp"

namespace sd::music {
namespace {

constexpr int kRate = 44100;
// Echoes are kept until they fall below this fraction of the note.
constexpr float kEchoFloor = 0.03f;
// Every note is high-passed at least this much: a square of uneven duty has an offset, and
// offsets of many notes summed would eat into the headroom.
constexpr float kLowestPass = 20.f;
// A song file larger than this is refused unread.
constexpr std::uintmax_t kLargestFile = 1U << 20;
// The most seconds of sound a song's notes may take rendered, all told (about 53 MB).
constexpr double kMostSoundSeconds = 600.0;

// One distinct sound of a song: an instrument's note at a pitch for a number of steps, or a
// drum's hit.
struct SoundKey {
  bool drum = false;
  int source = 0;
  int pitch = 0;
  int steps = 0;

  bool operator<(const SoundKey& o) const {
    return std::tie(drum, source, pitch, steps) < std::tie(o.drum, o.source, o.pitch, o.steps);
  }
};

// The envelope's length to silence for a note whose voice lasts `length`: with no sustain a
// note is silent once attack and decay are over (the synth shortens the stages in proportion
// when they do not fit).
float audible(const synth::Envelope& env, float length) {
  if (env.sustain > 0.f) return length;
  const float a = std::max(env.attack, 0.f), d = std::max(env.decay, 0.f), r = std::max(env.release, 0.f);
  const float total = a + d + r;
  const float k = total > length ? length / total : 1.f;
  return std::min(length, (a + d) * k);
}

int echo_repeats(const Instrument& in) {
  if (in.echo_steps <= 0.f || in.echo_feedback <= 0.f) return 0;
  return static_cast<int>(std::ceil(std::log(kEchoFloor) / std::log(in.echo_feedback)));
}

// Seconds a note of `in` held for `held` seconds sounds, its release included.
float note_seconds(const Instrument& in, float held) { return audible(in.envelope, held + in.envelope.release); }

float hit_seconds(const Drum& d) {
  float s = 0.f;
  if (d.tone_from > 0.f) s = std::max(s, d.tone_decay);
  if (d.noise_gain > 0.f) s = std::max(s, d.noise_decay);
  return s;
}

std::vector<std::int16_t> to_samples(const synth::Track& t) {
  std::vector<std::int16_t> out(t.samples().size());
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<std::int16_t>(std::lround(std::clamp(t.samples()[i] * 32767.f, -32767.f, 32767.f)));
  return out;
}

std::vector<std::int16_t> render_note(const Instrument& in, int pitch, float held) {
  synth::Track t(note_seconds(in, held), kRate);
  const float hz = synth::note_hz(static_cast<float>(pitch - 69));
  synth::Voice v;
  v.wave = in.wave;
  v.length = held + in.envelope.release;
  v.gain = in.gain;
  v.envelope = in.envelope;
  v.duty = in.duty;
  v.vibrato_hz = in.vibrato_hz;
  v.vibrato_depth = in.vibrato_depth;
  v.seed = static_cast<std::uint32_t>(pitch) + 1U;
  if (in.cutoff_from > 0.f) v.cutoff = {in.cutoff_from, in.cutoff_to, in.cutoff_from != in.cutoff_to};
  auto add = [&](synth::Voice voice, float at_hz) {
    if (in.detune_cents > 0.f) {
      voice.gain *= 0.5f;
      for (const float side : {-1.f, 1.f}) {
        voice.pitch = synth::Sweep::constant(at_hz * synth::semitones(side * in.detune_cents / 100.f));
        t.add(voice);
      }
    } else {
      voice.pitch = synth::Sweep::constant(at_hz);
      t.add(voice);
    }
  };
  add(v, hz);
  for (const Layer& l : in.layers) {
    synth::Voice layer = v;
    layer.wave = l.wave;
    layer.gain = in.gain * l.gain;
    add(layer, hz * synth::semitones(l.semitones));
  }
  t.highpass(std::max(in.highpass, kLowestPass));
  return to_samples(t);
}

std::vector<std::int16_t> render_hit(const Drum& d, int index) {
  synth::Track t(hit_seconds(d), kRate);
  if (d.tone_from > 0.f) {
    synth::Voice v;
    v.wave = synth::Wave::Sine;
    v.length = d.tone_decay;
    v.pitch = {d.tone_from, d.tone_to, true};
    v.gain = d.tone_gain * d.gain;
    v.envelope = {0.001f, d.tone_decay - 0.001f, 0.f, 0.f, d.curve};
    t.add(v);
  }
  if (d.noise_gain > 0.f) {
    synth::Voice v;
    v.wave = synth::Wave::Noise;
    v.length = d.noise_decay;
    v.pitch = synth::Sweep::constant(d.noise_rate);
    v.gain = d.noise_gain * d.gain;
    v.envelope = {0.0005f, d.noise_decay - 0.0005f, 0.f, 0.f, d.curve};
    if (d.noise_cutoff_from > 0.f)
      v.cutoff = {d.noise_cutoff_from, d.noise_cutoff_to, d.noise_cutoff_from != d.noise_cutoff_to};
    v.seed = static_cast<std::uint32_t>(index) * 7919U + 17U;
    t.add(v);
  }
  if (d.highpass > 0.f) t.highpass(d.highpass);
  return to_samples(t);
}

}  // namespace

CompiledSong compile_song(std::string_view text, const std::string& name) {
  CompiledSong out;
  ScoreReading reading = read_score(text, name + ".song");
  out.errors = std::move(reading.errors);
  if (!out.ok()) return out;
  const Score& score = reading.score;
  out.shape = score.shape;
  Song& song = out.song;
  song.name = name;
  song.rate = kRate;
  const double step = score.shape.step_seconds();
  const auto step_f = static_cast<float>(step);

  std::size_t with_echoes = 0;
  for (const ScoreNote& n : score.notes)
    with_echoes += 1 + (n.drum ? 0 : echo_repeats(score.instruments[static_cast<std::size_t>(n.source)]));
  if (with_echoes > kMostNotes) {
    out.errors.push_back(name + ".song: " + std::to_string(with_echoes) + " notes with their echoes; at most " +
                         std::to_string(kMostNotes));
    song = Song{};
    return out;
  }

  std::map<SoundKey, std::uint32_t> index;
  std::vector<SoundKey> keys;
  song.notes.reserve(with_echoes);
  for (const ScoreNote& n : score.notes) {
    const SoundKey key{n.drum, n.source, n.pitch, n.steps};
    const auto [it, fresh] = index.emplace(key, static_cast<std::uint32_t>(keys.size()));
    if (fresh) keys.push_back(key);
    const double at = static_cast<double>(n.step) * step;
    const float gain = n.gain * score.volume;
    if (n.drum) {
      song.notes.push_back({at, it->second, gain, score.drums[static_cast<std::size_t>(n.source)].pan});
      continue;
    }
    const Instrument& in = score.instruments[static_cast<std::size_t>(n.source)];
    song.notes.push_back({at, it->second, gain, in.pan});
    // An echo is the same sound again, quieter each time; in a loop the echoes of the last notes
    // sound at the start of the next pass.
    float echo_gain = gain;
    for (int k = 1; k <= echo_repeats(in); ++k) {
      echo_gain *= in.echo_feedback;
      double echo_at = at + k * static_cast<double>(in.echo_steps) * step;
      if (score.shape.loops) echo_at = std::fmod(echo_at, score.shape.bar_seconds() * score.shape.bars);
      song.notes.push_back({echo_at, it->second, echo_gain, in.pan});
    }
  }
  std::stable_sort(song.notes.begin(), song.notes.end(),
                   [](const SongNote& a, const SongNote& b) { return a.at < b.at; });

  std::vector<double> lengths(keys.size());  // each sound's seconds, known without rendering it
  double all_seconds = 0.0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const SoundKey& k = keys[i];
    lengths[i] = k.drum ? hit_seconds(score.drums[static_cast<std::size_t>(k.source)])
                        : note_seconds(score.instruments[static_cast<std::size_t>(k.source)],
                                       static_cast<float>(k.steps) * step_f);
    all_seconds += lengths[i];
  }
  if (all_seconds > kMostSoundSeconds) {
    out.errors.push_back(name + ".song: its " + std::to_string(keys.size()) + " sounds would last " +
                         std::to_string(static_cast<int>(all_seconds)) + " s; at most " +
                         std::to_string(static_cast<int>(kMostSoundSeconds)));
    song = Song{};
    return out;
  }
  song.sounds.resize(keys.size());
  if (!synth::Track::lengths_only()) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const SoundKey& k = keys[i];
      song.sounds[i] = k.drum ? render_hit(score.drums[static_cast<std::size_t>(k.source)], k.source)
                              : render_note(score.instruments[static_cast<std::size_t>(k.source)], k.pitch,
                                            static_cast<float>(k.steps) * step_f);
    }
  }

  song.seconds = score.shape.bar_seconds() * score.shape.bars;
  if (!score.shape.loops)
    for (const SongNote& n : song.notes) song.seconds = std::max(song.seconds, n.at + lengths[n.sound]);
  return out;
}

std::vector<float> render_offline(const Song& song, double seconds, bool loop) {
  const auto total = static_cast<std::size_t>(std::max(0.0, std::round(seconds * song.rate)));
  std::vector<float> out(total, 0.f);
  if (song.seconds <= 0.0) return out;
  for (int pass = 0;; ++pass) {
    const double offset = pass * song.seconds;
    if (offset * song.rate >= static_cast<double>(total)) break;
    for (const SongNote& n : song.notes) {
      if (n.sound >= song.sounds.size()) continue;
      const auto start = static_cast<long long>(std::llround((n.at + offset) * song.rate));
      if (start < 0 || start >= static_cast<long long>(total)) continue;
      const std::vector<std::int16_t>& s = song.sounds[n.sound];
      const std::size_t count = std::min(s.size(), total - static_cast<std::size_t>(start));
      const float k = n.gain / 32767.f;
      float* to = out.data() + start;
      for (std::size_t i = 0; i < count; ++i) to[i] += static_cast<float>(s[i]) * k;
    }
    if (!loop) break;
  }
  return out;
}

const LoadedSong* SongLibrary::find(std::string_view name) const {
  for (const LoadedSong& s : songs)
    if (s.song->name == name) return &s;
  return nullptr;
}

namespace {

// One song file: its text, or the reason there is none.
bool read_song(const std::string& path, const std::string& shown, std::string& text, SongLibrary& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    out.errors.push_back(shown + ": cannot be read");
    return false;
  }
  std::string bytes(kLargestFile + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const auto got = static_cast<std::size_t>(in.gcount());
  if (got > kLargestFile) {
    out.errors.push_back(shown + ": larger than 1 MiB");
    return false;
  }
  if (in.bad()) {
    out.errors.push_back(shown + ": cannot be read");
    return false;
  }
  bytes.resize(got);
  text = std::move(bytes);
  return true;
}

void add_compiled(const std::string& text, const std::string& name, SongLibrary& out) {
  CompiledSong c = compile_song(text, name);
  if (!c.ok()) {
    out.errors.insert(out.errors.end(), c.errors.begin(), c.errors.end());
    return;
  }
  out.songs.push_back({std::make_shared<const Song>(std::move(c.song)), c.shape});
}

}  // namespace

SongLibrary load_named_songs(const std::string& folder, const std::vector<std::string>& names) {
  SongLibrary out;
  for (const std::string& name : names) {
    const std::string file = name + ".song";
    std::string path = folder;
    path.append("/").append(file);
    std::string text;
    if (read_song(path, file, text, out)) add_compiled(text, name, out);
  }
  return out;
}

#if !defined(__wasi__)
SongLibrary load_songs(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  SongLibrary out;
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".song" && it->is_regular_file(ec)) files.push_back(it->path());
  if (ec) {
    out.errors.push_back(folder.string() + ": " + ec.message());
    return out;
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) {
    const std::string shown = f.filename().string();
    const std::uintmax_t size = fs::file_size(f, ec);
    if (ec || size > kLargestFile) {
      out.errors.push_back(shown + ": " + (ec ? ec.message() : "larger than 1 MiB"));
      continue;
    }
    std::ifstream in(f, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
      out.errors.push_back(shown + ": cannot be read");
      continue;
    }
    CompiledSong c = compile_song(text.str(), f.stem().string());
    if (!c.ok()) {
      out.errors.insert(out.errors.end(), c.errors.begin(), c.errors.end());
      continue;
    }
    out.songs.push_back({std::make_shared<const Song>(std::move(c.song)), c.shape});
  }
  return out;
}

#endif

}  // namespace sd::music
