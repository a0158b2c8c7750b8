#include <gtest/gtest.h>

#include "platform/audio/audio.hpp"
#include "platform/core/world.hpp"
#include "platform/storage/prefs.hpp"
#include "services/sound.hpp"

namespace sd {
namespace {

constexpr float kFrame = 1.f / 60.f;

class SoundTest : public testing::Test {
protected:
  SoundTest() {
    world.make_current();
    Entity& e = world.create("SoundController");
    authored = &e.add<AudioSource>();
    controller = &e.add<SoundController>();
    controller->Sources.emplace_back(authored);
    controller->enemydie = make_clip("enemydie", 0.5f);
    controller->star = make_clip("star", 0.2f);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(kFrame);
  }
  std::size_t sources_on_entity() const {
    std::size_t n = 0;
    for (const auto& c : controller->entity().components())
      if (dynamic_cast<AudioSource*>(c.get())) ++n;
    return n;
  }

  World world;
  AudioSource* authored = nullptr;
  SoundController* controller = nullptr;
};

TEST_F(SoundTest, CreationPublishesTheController) { EXPECT_EQ(SoundController::Instance.get(), controller); }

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
  frames(30);
  // A busy moment after the first ones: as many sources as effects at once, no more.
  for (int round = 0; round < 5; ++round) {
    controller->PlaySoundEffect(Sounds::enemydie);
    controller->PlaySoundEffect(Sounds::enemydie);
    controller->PlaySoundEffect(Sounds::enemydie);
    frames(40);
  }
  EXPECT_EQ(controller->Sources.size(), 3u);
  EXPECT_EQ(sources_on_entity(), 3u);
}

TEST_F(SoundTest, ValuesWithoutAClipPlayNothingAndCreateNothing) {
  for (Sounds s :
       {Sounds::Win, static_cast<Sounds>(42), static_cast<Sounds>(-1), Sounds::Danplayer /* no clip set */}) {
    controller->PlaySoundEffect(s);
    EXPECT_EQ(controller->Sources.size(), 1u) << static_cast<int>(s);
    EXPECT_FALSE(authored->is_playing()) << static_cast<int>(s);
  }
}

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
  controller->Sources.clear();
  controller->PlaySoundEffect(Sounds::star);
  ASSERT_EQ(controller->Sources.size(), 1u);
  EXPECT_NE(controller->Sources[0].get(), authored);
  EXPECT_TRUE(controller->Sources[0]->is_playing());
}

TEST_F(SoundTest, ADestroyedSourceIsPassedOver) {
  Entity& other = world.create("other");
  AudioSource& gone = other.add<AudioSource>();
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
    prefs.open_in_memory();
    if (c.stored != -1) prefs.set_int("SfxVolume", c.stored);
    EXPECT_FLOAT_EQ(effects_volume(world), c.volume) << c.stored;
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
  EXPECT_TRUE(m.call("PlaySoundButton"));
  EXPECT_TRUE(click.is_playing());
  for (int i = 0; i < 12; ++i) world.frame(kFrame);  // 0.2 s in
  m.PlaySoundButton();                               // restarts: 0.3 s more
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
  for (int k = 0; k < 4; ++k) controller->PlaySoundEffect(Sounds::enemydie);
  EXPECT_EQ(controller->Sources.size(), 4u);
  EXPECT_EQ(sources_on_entity(), 4u) << "two taken from aside, one added";
  for (const Ref<AudioSource>& r : controller->Sources) EXPECT_TRUE(r->is_playing());
}

}  // namespace
}  // namespace sd
