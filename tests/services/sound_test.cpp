#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/play_log.hpp"
#include "platform/audio/audio.hpp"
#include "platform/core/world.hpp"
#include "platform/storage/prefs.hpp"
#include "services/sound.hpp"

namespace sd {
namespace {

// Sixty frames make one second, so a 0.5 s clip lasts about 30 frames.
constexpr float kFrame = 1.f / 60.f;

class SoundTest : public testing::Test {
protected:
  SoundTest() {
    world.make_current();
    Entity& e = world.create("SoundController");
    authored = &e.add<AudioSource>();
    controller = &e.add<SoundController>();
    // The source has to be listed: one that is merely on the entity is not picked, as the test
    // that clears Sources shows. Only the two effects below get a clip, which leaves the others
    // free for the case without one.
    controller->Sources.emplace_back(authored);
    controller->enemydie = make_clip("enemydie", 0.5f);
    controller->star = make_clip("star", 0.2f);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(kFrame);
  }
  // Counts the components themselves, to be compared with Sources.size(): a source added but not
  // listed, or made ahead and still aside, shows up as a difference between the two.
  std::size_t sources_on_entity() const {
    std::size_t n = 0;
    for (const auto& c : controller->entity().components())
      if (dynamic_cast<AudioSource*>(c.get())) ++n;
    return n;
  }

  World world;
  // Both point at components owned by the world's entity, so they hold only while that entity
  // lives.
  AudioSource* authored = nullptr;
  SoundController* controller = nullptr;
};

TEST_F(SoundTest, CreationPublishesTheController) { EXPECT_EQ(SoundController::Instance.get(), controller); }

// No frame passes between the two calls, so the first source is still busy when the second effect
// asks for one. The second must not cut off or replace the first clip.
TEST_F(SoundTest, TwoEffectsInOneFrameWithOneSourceMakeASecondSource) {
  controller->PlaySoundEffect(Sounds::enemydie);
  controller->PlaySoundEffect(Sounds::star);
  ASSERT_EQ(controller->Sources.size(), 2u);
  EXPECT_EQ(sources_on_entity(), 2u);
  EXPECT_EQ(authored->clip, controller->enemydie);
  EXPECT_EQ(controller->Sources[1]->clip, controller->star);
  EXPECT_TRUE(controller->Sources[0]->is_playing());
  EXPECT_TRUE(controller->Sources[1]->is_playing());
}

TEST_F(SoundTest, AFinishedSourceIsReusedAndTheSetStopsGrowing) {
  controller->PlaySoundEffect(Sounds::enemydie);  // 0.5 s on the authored source
  controller->PlaySoundEffect(Sounds::star);      // 0.2 s on a new one
  frames(18);                                     // 0.3 s: the star is over
  EXPECT_TRUE(authored->is_playing());
  EXPECT_FALSE(controller->Sources[1]->is_playing());
  controller->PlaySoundEffect(Sounds::star);  // takes the idle second source
  EXPECT_EQ(controller->Sources.size(), 2u);
  EXPECT_TRUE(controller->Sources[1]->is_playing());
  // The star restarted at 0.3 s and lasts 0.2 s, so after these 0.5 s both sources are idle and
  // the rounds begin with two free.
  frames(30);
  // A busy moment after the first ones: as many sources as effects at once, no more.
  for (int round = 0; round < 5; ++round) {
    controller->PlaySoundEffect(Sounds::enemydie);
    controller->PlaySoundEffect(Sounds::enemydie);
    controller->PlaySoundEffect(Sounds::enemydie);
    // 40 frames are about 0.67 s, longer than the 0.5 s clip, so every round starts with all
    // sources idle. The first round adds a third source and the other four reuse the same three.
    frames(40);
  }
  EXPECT_EQ(controller->Sources.size(), 3u);
  EXPECT_EQ(sources_on_entity(), 3u);
}

TEST_F(SoundTest, ValuesWithoutAClipPlayNothingAndCreateNothing) {
  for (Sounds s :
       {Sounds::Win, Sounds::Bought, Sounds::Refused, Sounds::LockedLevel, static_cast<Sounds>(42),
        static_cast<Sounds>(-1), Sounds::Danplayer /* no clip set */, Sounds::BossWarning /* no clip set */}) {
    controller->PlaySoundEffect(s);
    EXPECT_EQ(controller->Sources.size(), 1u) << static_cast<int>(s);
    EXPECT_FALSE(authored->is_playing()) << static_cast<int>(s);
  }
}

// Muting acts on the listener and not on the sources: a muted source is still busy for its clip's
// length, so two effects at once need two sources just as they do when heard.
TEST_F(SoundTest, MutedEffectsStillPlaySilentlyAndSourcesStillGrow) {
  AudioDevice& device = audio(world);
  device.set_listener_volume(0.f);
  device.set_listener_paused(true);
  controller->PlaySoundEffect(Sounds::enemydie);
  controller->PlaySoundEffect(Sounds::enemydie);
  EXPECT_EQ(controller->Sources.size(), 2u);
  EXPECT_TRUE(controller->Sources[1]->is_playing());
  frames(40);  // they end on time while muted, so the next effect needs no new source
  EXPECT_FALSE(authored->is_playing());
  controller->PlaySoundEffect(Sounds::enemydie);
  EXPECT_EQ(controller->Sources.size(), 2u);
}

TEST_F(SoundTest, WithNoAuthoredSourcesTheFirstEffectAddsOne) {
  // The authored source stays on the entity and is idle, yet it is no longer listed, so a
  // different one has to be added.
  controller->Sources.clear();
  controller->PlaySoundEffect(Sounds::star);
  ASSERT_EQ(controller->Sources.size(), 1u);
  EXPECT_NE(controller->Sources[0].get(), authored);
  EXPECT_TRUE(controller->Sources[0]->is_playing());
}

TEST_F(SoundTest, ADestroyedSourceIsPassedOver) {
  Entity& other = world.create("other");
  AudioSource& gone = other.add<AudioSource>();
  // The reference to the destroyed source is put first, so the search meets it before the authored
  // one. The final size of 2 shows that the dead entry is neither dropped nor answered with a new
  // source.
  controller->Sources.insert(controller->Sources.begin(), Ref<AudioSource>(&gone));
  world.destroy(other);
  frames(1);
  controller->PlaySoundEffect(Sounds::star);
  EXPECT_EQ(controller->Sources.size(), 2u);
  EXPECT_TRUE(authored->is_playing());
}

// The settings' effects volume: every effect and the click start at it; stored values outside
// 0..100 are held to that range.
TEST_F(SoundTest, EffectsStartAtTheStoredEffectsVolume) {
  const struct {
    int stored;  // -1: absent
    float volume;
  } cases[] = {{-1, 1.f}, {40, 0.4f}, {0, 0.f}, {-20, 0.f}, {250, 1.f}};
  Entity& click = world.create("SoundBtn");
  click.add<AudioSource>().clip = make_clip("button", 0.1f);
  ManagerSound& manager = world.create("ManagerSound").add<ManagerSound>();
  manager.SoundBtn = &click;
  for (const auto& c : cases) {
    Prefs& prefs = world.service<Prefs>();
    // Each case starts from fresh settings, so the value stored by the case before does not carry
    // over.
    prefs.open_in_memory();
    if (c.stored != -1) prefs.set_int("SfxVolume", c.stored);
    EXPECT_FLOAT_EQ(effects_volume(world), c.volume) << c.stored;
    // One second outlasts both the 0.2 s star and the 0.1 s click. Were the authored source still
    // busy, the effect would go to another one and the volume check would read the wrong source.
    frames(60);  // every source idle again
    controller->PlaySoundEffect(Sounds::star);
    EXPECT_TRUE(authored->is_playing());
    EXPECT_FLOAT_EQ(authored->volume, c.volume) << c.stored;
    manager.PlaySoundButton();
    EXPECT_FLOAT_EQ(click.get<AudioSource>()->volume, c.volume) << c.stored;
  }
  EXPECT_EQ(controller->Sources.size(), 1u);
}

TEST(SilentAudio, ASourcePlaysForItsClipLengthOnTheUnscaledClock) {
  World world;
  world.make_current();
  AudioSource& s = world.create("s").add<AudioSource>();
  s.play();
  EXPECT_FALSE(s.is_playing());  // no clip
  s.clip = make_clip("one second", 1.f);
  s.play();
  EXPECT_TRUE(s.is_playing());
  world.time().time_scale = 0.f;  // a paused game does not hold sounds
  for (int i = 0; i < 55; ++i) world.frame(kFrame);
  EXPECT_TRUE(s.is_playing());
  s.play();  // from the beginning again
  // Now 110 frames, about 1.83 s, have passed since the first play, more than the clip's 1 s. Only
  // the restart explains that it still plays; ten more frames bring the second play to about 1.08
  // s and end it.
  for (int i = 0; i < 55; ++i) world.frame(kFrame);
  EXPECT_TRUE(s.is_playing());
  for (int i = 0; i < 10; ++i) world.frame(kFrame);
  EXPECT_FALSE(s.is_playing());
}

TEST(SilentAudio, StopDisableAndLoop) {
  World world;
  world.make_current();
  Entity& e = world.create("s");
  AudioSource& s = e.add<AudioSource>();
  s.clip = make_clip("c", 0.1f);
  s.loop = true;
  s.play();
  for (int i = 0; i < 60; ++i) world.frame(kFrame);
  EXPECT_TRUE(s.is_playing());
  s.stop();
  EXPECT_FALSE(s.is_playing());
  s.play();
  e.set_active(false);
  EXPECT_FALSE(s.is_playing());
  s.play();  // an inactive source stays silent
  EXPECT_FALSE(s.is_playing());
  e.set_active(true);
  s.play();
  EXPECT_TRUE(s.is_playing());
  // A clone of a playing source is not playing.
  Entity& copy = world.clone(e);
  EXPECT_FALSE(copy.get<AudioSource>()->is_playing());
  EXPECT_TRUE(s.is_playing());
}

TEST(SilentAudio, ListenerVolumeIsClampedAndPauseIsKept) {
  World world;
  AudioDevice& device = audio(world);
  EXPECT_STREQ(device.name(), "silent");
  EXPECT_EQ(device.listener_volume(), 1.f);
  device.set_listener_volume(3.f);
  EXPECT_EQ(device.listener_volume(), 1.f);
  device.set_listener_volume(-1.f);
  EXPECT_EQ(device.listener_volume(), 0.f);
  EXPECT_FALSE(device.listener_paused());
  device.set_listener_paused(true);
  EXPECT_TRUE(device.listener_paused());
  EXPECT_EQ(&audio(world), &device);
}

TEST(ManagerSound, PlaysTheClickFromItsBeginning) {
  World world;
  world.make_current();
  Entity& btn = world.create("SoundBtn");
  AudioSource& click = btn.add<AudioSource>();
  click.clip = make_clip("click", 0.3f);
  ManagerSound& m = world.create("ManagerSound").add<ManagerSound>();
  EXPECT_EQ(ManagerSound::Ins.get(), &m);
  m.SoundBtn = &btn;
  // Calls the method by its name as a string; the result tells whether such a method was found.
  EXPECT_TRUE(m.call("PlaySoundButton"));
  EXPECT_TRUE(click.is_playing());
  for (int i = 0; i < 12; ++i) world.frame(kFrame);  // 0.2 s in
  m.PlaySoundButton();                               // restarts: 0.3 s more
  // 0.4 s after the first click, past its 0.3 s length, but only 0.2 s into the second.
  for (int i = 0; i < 12; ++i) world.frame(kFrame);
  EXPECT_TRUE(click.is_playing());
}

TEST(ManagerSound, WithoutItsEntityOrSourceNothingHappens) {
  World world;
  world.make_current();
  ManagerSound& m = world.create("ManagerSound").add<ManagerSound>();
  m.PlaySoundButton();  // no SoundBtn
  Entity& bare = world.create("bare");
  m.SoundBtn = &bare;
  m.PlaySoundButton();  // no source on it
  EXPECT_EQ(bare.components().size(), 0u);
}

// Sources made ahead are used before any new one is added, and join Sources as a new one would.
TEST_F(SoundTest, PreparedSourcesServeBeforeAnyIsAdded) {
  controller->PrepareSources(2);
  EXPECT_EQ(sources_on_entity(), 3u) << "the authored one and two aside";
  EXPECT_EQ(controller->Sources.size(), 1u) << "the ones aside are not in Sources yet";
  // The four effects overlap: the first takes the authored source, the next two those made ahead,
  // and the fourth finds none left and adds one.
  for (int k = 0; k < 4; ++k) controller->PlaySoundEffect(Sounds::enemydie);
  EXPECT_EQ(controller->Sources.size(), 4u);
  EXPECT_EQ(sources_on_entity(), 4u) << "two taken from aside, one added";
  for (const Ref<AudioSource>& r : controller->Sources) EXPECT_TRUE(r->is_playing());
}

// --- The ship's gun -----------------------------------------------------------------------------

class GunShotTest : public SoundTest {
protected:
  GunShotTest() : log(test::PlayLog::install(world)) { controller->Danplayer = make_clip("Danplayer", 0.08f); }
  // Fires every `every` frames for `frames_long` frames; the shot sounds heard, in order.
  std::vector<test::PlayLog::Start> fire(int every, int frames_long) {
    for (int f = 0; f < frames_long; ++f) {
      if (f % every == 0) controller->PlayGunShot();
      frames(1);
    }
    return log.of("Danplayer");
  }
  test::PlayLog& log;
};

// However often the guns fire, at most eight shots a second are heard, never two closer than an
// eighth of a second, and a slower gun is heard every time it fires.
TEST_F(GunShotTest, ShotsAreHeardAtMostEightTimesASecond) {
  const struct {
    int every;  // frames between firings
    int heard;  // in one second
  } cases[] = {{1, 8}, {2, 8}, {3, 7}, {4, 8}, {8, 8}, {10, 6}, {15, 4}, {60, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.every);
    log.starts.clear();
    frames(60);  // a second apart from the case before
    const std::vector<test::PlayLog::Start> heard = fire(c.every, 60);
    EXPECT_EQ(static_cast<int>(heard.size()), c.heard);
    for (std::size_t i = 1; i < heard.size(); ++i)
      EXPECT_GE(heard[i].at - heard[i - 1].at, 0.125 - 1e-4) << "shots " << i - 1 << " and " << i;
  }
}

TEST_F(GunShotTest, ShotsArePitchedWithinFourPercentAndNeverTwiceAlike) {
  const std::vector<test::PlayLog::Start> heard = fire(8, 60 * 20);
  ASSERT_GE(heard.size(), 100u);
  float low = 2.f, high = 0.f;
  for (std::size_t i = 0; i < heard.size(); ++i) {
    EXPECT_FLOAT_EQ(heard[i].pitch, SoundController::shot_pitch(static_cast<std::uint32_t>(i))) << i;
    EXPECT_GE(heard[i].pitch, 1.f - SoundController::kShotPitchSpread) << i;
    EXPECT_LE(heard[i].pitch, 1.f + SoundController::kShotPitchSpread) << i;
    if (i > 0) {
      EXPECT_GT(std::abs(heard[i].pitch - heard[i - 1].pitch), 0.005f) << "shots " << i - 1 << " and " << i;
    }
    low = std::min(low, heard[i].pitch);
    high = std::max(high, heard[i].pitch);
  }
  EXPECT_LT(low, 0.97f) << "the pitches reach at least 3 % below";
  EXPECT_GT(high, 1.03f) << "and 3 % above";
  EXPECT_EQ(controller->shots_heard(), heard.size());
}

// The pitches come from a counter: the world's random numbers, which the game draws from, are
// left where they were.
TEST_F(GunShotTest, ShotsDrawNothingFromTheWorldsRandomNumbers) {
  world.random().seed_with(5);
  fire(1, 120);
  controller->PlaySoundEffect(Sounds::enemydie);
  Random same(5);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(world.random().range(0, 1 << 30), same.range(0, 1 << 30)) << i;
}

// A shot is quieter than the other effects, on the effects bus; the source it leaves plays the
// next effect at that effect's own pitch and volume.
TEST_F(GunShotTest, ShotsAreQuieterAndTheirPitchDoesNotStayOnTheSource) {
  world.service<Prefs>().open_in_memory();
  world.service<Prefs>().set_int("SfxVolume", 50);
  controller->Sources.clear();
  controller->PlayGunShot();
  controller->PlayGunShot();  // too soon: not heard
  ASSERT_EQ(log.count("Danplayer"), 1);
  const test::PlayLog::Start shot = log.of("Danplayer")[0];
  EXPECT_FLOAT_EQ(shot.volume, 0.5f * SoundController::kShotGain);
  EXPECT_LT(SoundController::kShotGain, 1.f);
  EXPECT_EQ(shot.bus, Bus::Effects);
  frames(10);  // the shot is over
  controller->PlaySoundEffect(Sounds::star);
  ASSERT_EQ(controller->Sources.size(), 1u) << "the shot's source is taken again";
  const test::PlayLog::Start star = log.of("star")[0];
  EXPECT_FLOAT_EQ(star.volume, 0.5f);
  EXPECT_FLOAT_EQ(star.pitch, 1.f);
  EXPECT_EQ(star.bus, Bus::Effects);
}

TEST_F(GunShotTest, WithoutTheShotClipNothingIsHeardOrCounted) {
  controller->Danplayer = nullptr;
  fire(1, 30);
  EXPECT_TRUE(log.starts.empty());
  EXPECT_EQ(controller->shots_heard(), 0u);
}

// --- Buses, the boss warning, the music volume ----------------------------------------------------

TEST_F(SoundTest, TheButtonGoesToTheInterfaceBusAndEffectsToTheEffectsBus) {
  test::PlayLog& log = test::PlayLog::install(world);
  controller->button = make_clip("button", 0.05f);
  controller->ulti = make_clip("ulti", 1.f);
  controller->PlaySoundEffect(Sounds::button);
  controller->PlaySoundEffect(Sounds::ulti);
  controller->PlaySoundEffect(Sounds::enemydie);
  ASSERT_EQ(log.starts.size(), 3u);
  EXPECT_EQ(log.starts[0].bus, Bus::Interface);
  EXPECT_EQ(log.starts[1].bus, Bus::Effects);
  EXPECT_EQ(log.starts[2].bus, Bus::Effects);
  frames(60);
  controller->PlaySoundEffect(Sounds::enemydie);  // on the button's old source
  EXPECT_EQ(log.starts.back().bus, Bus::Effects);
}

TEST_F(SoundTest, TheBossWarningIsNotStartedAgainWhileItSounds) {
  test::PlayLog& log = test::PlayLog::install(world);
  controller->BossWarning = make_clip("BossWarning", 1.5f);
  controller->PlaySoundEffect(Sounds::BossWarning);
  controller->PlaySoundEffect(Sounds::BossWarning);  // a second boss-class enemy of the wave
  frames(60);
  controller->PlaySoundEffect(Sounds::BossWarning);
  EXPECT_EQ(log.count("BossWarning"), 1);
  frames(40);  // past its 1.5 s
  controller->PlaySoundEffect(Sounds::BossWarning);
  EXPECT_EQ(log.count("BossWarning"), 2);
}

// The music volume of the settings: 80 % when absent; stored values outside 0..100 held to it.
TEST(MusicVolume, ReadsTheStoredSettingHeldToItsRange) {
  World world;
  const struct {
    int stored;  // -1: absent
    float volume;
  } cases[] = {{-1, 0.8f}, {40, 0.4f}, {0, 0.f}, {100, 1.f}, {-20, 0.f}, {250, 1.f}};
  for (const auto& c : cases) {
    Prefs& prefs = world.service<Prefs>();
    prefs.open_in_memory();
    if (c.stored != -1) prefs.set_int("MusicVolume", c.stored);
    prefs.set_int("SfxVolume", 30);  // the effects volume is a setting of its own
    EXPECT_FLOAT_EQ(music_volume(world), c.volume) << c.stored;
    EXPECT_FLOAT_EQ(effects_volume(world), 0.3f) << c.stored;
  }
}

// --- The menus' interface sounds ----------------------------------------------------------------

TEST(ManagerSound, InterfaceSoundsPlayOnSourcesOfTheirOwnOnTheInterfaceBus) {
  World world;
  world.make_current();
  test::PlayLog& log = test::PlayLog::install(world);
  world.service<Prefs>().open_in_memory();
  world.service<Prefs>().set_int("SfxVolume", 60);
  Entity& btn = world.create("SoundBtn");
  AudioSource& click = btn.add<AudioSource>();
  click.clip = make_clip("button", 0.07f);
  ManagerSound& m = world.create("ManagerSound").add<ManagerSound>();
  m.SoundBtn = &btn;
  m.Bought = make_clip("Bought", 0.5f);
  m.Refused = make_clip("Refused", 0.27f);
  m.LockedLevel = make_clip("LockedLevel", 0.12f);

  m.PlaySoundButton();
  m.PlaySound(Sounds::Bought);
  m.PlaySound(Sounds::Refused);  // while the chime sounds: a second source
  EXPECT_TRUE(click.is_playing()) << "the click keeps its own source";
  EXPECT_EQ(click.clip->name, "button");
  ASSERT_EQ(m.Sources.size(), 2u);
  for (const char* name : {"button", "Bought", "Refused"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(log.count(name), 1);
    EXPECT_EQ(log.of(name)[0].bus, Bus::Interface);
    EXPECT_FLOAT_EQ(log.of(name)[0].volume, 0.6f);
  }
  for (int i = 0; i < 40; ++i) world.frame(kFrame);
  m.PlaySound(Sounds::LockedLevel);
  EXPECT_EQ(m.Sources.size(), 2u) << "an idle source is taken again";
  EXPECT_EQ(log.count("LockedLevel"), 1);

  // Values that are not the menus' sounds, and an empty clip field, play nothing.
  const std::size_t before = log.starts.size();
  m.LockedLevel = nullptr;
  for (Sounds s : {Sounds::LockedLevel, Sounds::star, Sounds::button, Sounds::Win, static_cast<Sounds>(99)})
    m.PlaySound(s);
  EXPECT_EQ(log.starts.size(), before);
  EXPECT_EQ(m.Sources.size(), 2u);
}

}  // namespace
}  // namespace sd
