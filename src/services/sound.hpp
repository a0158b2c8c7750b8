// Sound effects of the level scene (SoundController) and the button click and interface sounds
// of the menus (ManagerSound).
//
// Effects go to the effects bus and the clicks and the shop's and map's answers to the interface
// bus; every sound starts at the effects volume of the settings, the ship's gun a little under
// it. The gun's shot is held to kShotsPerSecond however fast the guns fire, and each one is
// pitched a few percent off the last by a counter of its own (never the world's random numbers,
// so a run plays the same whether or not it makes sound).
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
  // The level scene's boss warning; ManagerSound's answers of the shop and the level map.
  BossWarning = 10,
  Bought = 11,
  Refused = 12,
  LockedLevel = 13,
};

// The effects volume of the settings ("SfxVolume", in percent), 0 to 1. Every effect and the
// button click start at it; the listener's mute acts on top.
float effects_volume(World& world);
// The music volume of the settings ("MusicVolume", in percent), 0 to 1, for whatever plays the
// music; the listener's mute acts on top of it too.
float music_volume(World& world);

class SoundController final : public ComponentOf<SoundController> {
public:
  static inline Ref<SoundController> Instance;

  // Sources for effects: authored (any number, possibly none) and grown at run time.
  std::vector<Ref<AudioSource>> Sources;
  ClipRef Danplayer, Danenemy, enemydie, playerdie, Ready, star, button, ulti, eat;
  ClipRef BossWarning;
  Ref<AudioSource> Backgound;  // the level's music (the soundtrack plays its themes on it)

  // The ship's gun: at most this many shot sounds a second on the unscaled clock (a shot within
  // 1 / kShotsPerSecond of the last one heard is not heard), at kShotGain of the effects volume,
  // each pitched within kShotPitchSpread of 1.
  static constexpr float kShotsPerSecond = 8.f;
  static constexpr float kShotGain = 0.6f;
  static constexpr float kShotPitchSpread = 0.04f;

  void on_create() override { Instance = this; }

  // Plays the clip of `sound`; a value without a clip field of this controller (Win, the
  // interface sounds, any other number) does nothing, nor does a clip field left empty. The
  // button sound goes to the interface bus, the rest to the effects bus; the boss warning is not
  // started again while it still sounds (two boss-class enemies in one wave warn once).
  void PlaySoundEffect(Sounds sound);
  // Plays `clip` on the first source that is not playing, or on a new source added to this
  // entity when all of them are (or there are none), at the effects volume, on the effects bus
  // and at its own pitch. Sources are never removed.
  void Play(const ClipRef& clip);
  // One firing of the ship's guns (any gun, the spread emitter, a rocket salvo): the shot sound,
  // unless one was heard less than 1 / kShotsPerSecond ago.
  void PlayGunShot();
  // The pitch of the shot sound heard `n`-th (from 0): a step through 1 ± kShotPitchSpread that
  // never repeats soon, the same on every run.
  static float shot_pitch(std::uint32_t n);
  // Shot sounds heard so far.
  std::uint32_t shots_heard() const { return shots_heard_; }
  // Makes `count` sources ahead on this entity, kept aside: when Play needs a new source it
  // takes one of these (appended to Sources as a new one would be), so a busy moment in play
  // adds none.
  void PrepareSources(int count);

  // The clip field of `sound`, or null for a value without one.
  const ClipRef* clip_of(Sounds sound) const;

private:
  void play_on_free_source(const ClipRef& clip, float gain, float pitch, Bus bus);
  bool sounding(const ClipRef& clip) const;

  std::vector<Ref<AudioSource>> spare_;
  double last_shot_ = 0.0;
  std::uint32_t shots_heard_ = 0;
};

class ManagerSound final : public ComponentOf<ManagerSound> {
public:
  static inline Ref<ManagerSound> Ins;

  Ref<Entity> SoundBtn;  // carries the audio source with the click sound
  // The shop's sale and refusal and the level map's locked level, played on Sources.
  ClipRef Bought, Refused, LockedLevel;
  // Sources for those, grown on this entity as they are needed (the click keeps its own).
  std::vector<Ref<AudioSource>> Sources;

  ManagerSound() { operation<&ManagerSound::PlaySoundButton>("PlaySoundButton"); }
  void on_create() override { Ins = this; }

  // Starts the click source from its beginning, at the effects volume, on the interface bus.
  void PlaySoundButton();
  // Plays the clip of `sound` (Bought, Refused, LockedLevel) on an idle source of Sources, or a
  // new one, at the effects volume on the interface bus; any other value, or a clip field left
  // empty, does nothing.
  void PlaySound(Sounds sound);
};

}  // namespace sd
