#include "services/sound.hpp"

#include <algorithm>

#include "platform/storage/prefs.hpp"
#include "words/pref_keys.hpp"

namespace sd {

float effects_volume(World& world) {
  // The key is held to its range on reading; the top of the range is full volume.
  const std::int32_t percent = keys::read(world.service<Prefs>(), keys::SfxVolume);
  return static_cast<float>(percent) / static_cast<float>(keys::SfxVolume.max);
}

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
    case Sounds::Win: break;
  }
  return nullptr;
}

void SoundController::PlaySoundEffect(Sounds sound) {
  const ClipRef* clip = clip_of(sound);
  if (!clip) return;
  Play(*clip);
}

void SoundController::Play(const ClipRef& clip) {
  if (!clip) return;  // a missing clip ends the operation
  const float volume = effects_volume(world());
  for (const Ref<AudioSource>& ref : Sources) {
    AudioSource* source = ref.get();
    if (source && !source->is_playing()) {
      source->clip = clip;
      source->volume = volume;
      source->play();
      return;
    }
  }
  AudioSource* added = nullptr;
  while (!added && !spare_.empty()) {
    added = spare_.back().get();
    spare_.pop_back();
  }
  if (!added) added = &entity().add<AudioSource>();
  added->clip = clip;
  added->volume = volume;
  added->play();
  Sources.emplace_back(added);
}

void SoundController::PrepareSources(int count) {
  Sources.reserve(Sources.size() + spare_.size() + static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) spare_.emplace_back(&entity().add<AudioSource>());
}

void ManagerSound::PlaySoundButton() {
  Entity* holder = SoundBtn.get();
  if (!holder) return;
  AudioSource* source = holder->get<AudioSource>();
  if (!source) return;
  source->volume = effects_volume(world());
  source->play();
}

}  // namespace sd
