#include "play/level_music.hpp"

#include <algorithm>

#include "platform/storage/prefs.hpp"
#include "services/sound.hpp"
#include "words/pref_keys.hpp"

namespace sd {

void LevelMusic::start() {
  // The level as the scene reads it (the controller may not have started yet).
  Prefs& prefs = world().service<Prefs>();
  const bool endless = keys::read(prefs, keys::EL) != 0;
  theme_ = endless ? Theme::Endless : level_theme(keys::read(prefs, keys::levelgame));
  follow();
}

void LevelMusic::boss_entered(Entity& boss) {
  if (over_) return;
  for (const Ref<Entity>& b : bosses_)
    if (b.get() == &boss) return;
  bosses_.emplace_back(&boss);
  follow();
}

void LevelMusic::update() {
  if (over_ || bosses_.empty()) return;
  const std::size_t before = bosses_.size();
  std::erase_if(bosses_, [](const Ref<Entity>& b) {
    const Entity* e = b.get();
    return !e || !e->active_in_tree();  // gone, or back in the pool
  });
  if (bosses_.size() != before) follow();
}

void LevelMusic::follow() {
  SoundController* sounds = SoundController::Instance.get();
  AudioSource* source = sounds ? sounds->Backgound.get() : nullptr;
  if (!source) return;
  world().service<Soundtrack>().play(world(), bosses_.empty() ? theme_ : Theme::Boss, source);
}

void LevelMusic::won() {
  if (over_) return;
  over_ = true;
  world().service<Soundtrack>().sting(world(), Theme::Win);
}

void LevelMusic::lost() {
  if (over_) return;
  over_ = true;
  world().service<Soundtrack>().sting(world(), Theme::Loss);
}

}  // namespace sd
