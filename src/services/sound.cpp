#include "services/sound.hpp"

#include <algorithm>
#include <cmath>

#include "platform/storage/prefs.hpp"
#include "words/pref_keys.hpp"

namespace sd {

namespace {

// A setting in percent as a volume: the key is held to its range on reading, and the top of the
// range is full volume.
float volume_of(World& world, keys::PrefKey key) {
  const std::int32_t percent = keys::read(world.service<Prefs>(), key);
  return static_cast<float>(percent) / static_cast<float>(key.max);
}

// The first source of `sources` that is not playing; null when all of them are (or none is
// left).
AudioSource* idle_source(const std::vector<Ref<AudioSource>>& sources) {
  for (const Ref<AudioSource>& ref : sources) {
    AudioSource* source = ref.get();
    if (source && !source->is_playing()) return source;
  }
  return nullptr;
}

void start_on(AudioSource& source, const ClipRef& clip, float volume, float pitch, Bus bus) {
  source.clip = clip;
  source.volume = volume;
  source.pitch = pitch;
  source.bus = bus;
  source.play();
}

}  // namespace

float effects_volume(World& world) { return volume_of(world, keys::SfxVolume); }

float music_volume(World& world) { return volume_of(world, keys::MusicVolume); }

const ClipRef* SoundController::clip_of(Sounds sound) const {
  switch (sound) {
    case Sounds::Danplayer: return &Danplayer;
    case Sounds::Danenemy: return &Danenemy;
    case Sounds::enemydie: return &enemydie;
    case Sounds::playerdie: return &playerdie;
    case Sounds::Ready: return &Ready;
    case Sounds::star: return &star;
    case Sounds::button: return &button;
    case Sounds::ulti: return &ulti;
    case Sounds::eat: return &eat;
    case Sounds::BossWarning: return &BossWarning;
    case Sounds::Win:
    case Sounds::Bought:
    case Sounds::Refused:
    case Sounds::LockedLevel: break;
  }
  return nullptr;
}

void SoundController::PlaySoundEffect(Sounds sound) {
  const ClipRef* clip = clip_of(sound);
  if (!clip) return;
  if (sound == Sounds::BossWarning && sounding(*clip)) return;
  play_on_free_source(*clip, 1.f, 1.f, sound == Sounds::button ? Bus::Interface : Bus::Effects);
}

void SoundController::Play(const ClipRef& clip) { play_on_free_source(clip, 1.f, 1.f, Bus::Effects); }

void SoundController::PlayGunShot() {
  if (!Danplayer) return;
  const double now = world().time().unscaled_time;
  // A hair of slack, so that guns firing on a period of exactly the gap are all heard.
  constexpr double kGap = 1.0 / static_cast<double>(kShotsPerSecond) - 1e-6;
  if (shots_heard_ > 0 && now - last_shot_ < kGap) return;
  last_shot_ = now;
  play_on_free_source(Danplayer, kShotGain, shot_pitch(shots_heard_), Bus::Effects);
  ++shots_heard_;
}

float SoundController::shot_pitch(std::uint32_t n) {
  // Steps of the golden ratio's fraction about the unit interval spread the pitches evenly and
  // never bring two near ones together; 0.5 puts the first shot at 1 exactly.
  constexpr double kStep = 0.6180339887498949;
  double whole = 0.0;
  const double u = std::modf(0.5 + kStep * static_cast<double>(n), &whole);
  return 1.f + kShotPitchSpread * static_cast<float>(2.0 * u - 1.0);
}

bool SoundController::sounding(const ClipRef& clip) const {
  return std::any_of(Sources.begin(), Sources.end(), [&](const Ref<AudioSource>& ref) {
    const AudioSource* source = ref.get();
    return source && source->clip == clip && source->is_playing();
  });
}

void SoundController::play_on_free_source(const ClipRef& clip, float gain, float pitch, Bus bus) {
  if (!clip) return;  // a missing clip ends the operation
  const float volume = effects_volume(world()) * gain;
  if (AudioSource* idle = idle_source(Sources)) {
    start_on(*idle, clip, volume, pitch, bus);
    return;
  }
  AudioSource* added = nullptr;
  while (!added && !spare_.empty()) {
    added = spare_.back().get();
    spare_.pop_back();
  }
  if (!added) added = &entity().add<AudioSource>();
  start_on(*added, clip, volume, pitch, bus);
  Sources.emplace_back(added);
}

void SoundController::PrepareSources(int count) {
  // A negative count must become 0 before the cast, or it would turn into a huge size. Counting
  // the spares too leaves room for them to move into Sources without a reallocation.
  Sources.reserve(Sources.size() + spare_.size() + static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) spare_.emplace_back(&entity().add<AudioSource>());
}

void ManagerSound::PlaySoundButton() {
  Entity* holder = SoundBtn.get();
  if (!holder) return;
  AudioSource* source = holder->get<AudioSource>();
  if (!source) return;
  source->volume = effects_volume(world());
  source->bus = Bus::Interface;
  source->play();
}

void ManagerSound::PlaySound(Sounds sound) {
  const ClipRef* clip = nullptr;
  switch (sound) {
    case Sounds::Bought: clip = &Bought; break;
    case Sounds::Refused: clip = &Refused; break;
    case Sounds::LockedLevel: clip = &LockedLevel; break;
    default: return;
  }
  if (!*clip) return;
  AudioSource* source = idle_source(Sources);
  if (!source) {
    source = &entity().add<AudioSource>();
    Sources.emplace_back(source);
  }
  start_on(*source, *clip, effects_volume(world()), 1.f, Bus::Interface);
}

}  // namespace sd
