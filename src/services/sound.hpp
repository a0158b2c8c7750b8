// Sound effects of the level scene (SoundController) and the button click of the menus
// (ManagerSound).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/audio.hpp"
#include "platform/core/entity.hpp"
#include "platform/core/world.hpp"

namespace sd {

enum class Sounds : std::int32_t {
  Danplayer = 0,
  Danenemy = 1,
  enemydie = 2,
  playerdie = 3,
  Ready = 4,
  star = 5,
  button = 6,
  ulti = 7,
  eat = 8,
  Win = 9,  // has no clip: playing it does nothing
};

// The effects volume of the settings ("SfxVolume", in percent), 0 to 1. Every effect and the
// button click start at it; the listener's mute acts on top.
float effects_volume(World& world);

class SoundController final : public ComponentOf<SoundController> {
public:
  static inline Ref<SoundController> Instance;

  // Sources for effects: authored (any number, possibly none) and grown at run time.
  std::vector<Ref<AudioSource>> Sources;
  ClipRef Danplayer, Danenemy, enemydie, playerdie, Ready, star, button, ulti, eat;
  Ref<AudioSource> Backgound;  // kept: an authored field; nothing plays it

  void on_create() override { Instance = this; }

  // Plays the clip of `sound`; a value without a clip field (Win, any other number) does
  // nothing, nor does a clip field left empty.
  void PlaySoundEffect(Sounds sound);
  // Plays `clip` on the first source that is not playing, or on a new source added to this
  // entity when all of them are (or there are none), at the effects volume. Sources are never
  // removed.
  void Play(const ClipRef& clip);
  // Makes `count` sources ahead on this entity, kept aside: when Play needs a new source it
  // takes one of these (appended to Sources as a new one would be), so a busy moment in play
  // adds none.
  void PrepareSources(int count);

  // The clip field of `sound`, or null for a value without one.
  const ClipRef* clip_of(Sounds sound) const;

private:
  std::vector<Ref<AudioSource>> spare_;
};

class ManagerSound final : public ComponentOf<ManagerSound> {
public:
  static inline Ref<ManagerSound> Ins;

  Ref<Entity> SoundBtn;  // carries the audio source with the click sound

  ManagerSound() { operation<&ManagerSound::PlaySoundButton>("PlaySoundButton"); }
  void on_create() override { Ins = this; }

  // Starts the click source from its beginning, at the effects volume.
  void PlaySoundButton();
};

}  // namespace sd
