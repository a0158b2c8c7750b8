// The sound card's device on SDL's dummy audio driver: the game's mixer fed by SDL's audio
// thread, no sound card.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/app/application.hpp"
#include "platform/audio/pcm_clip.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "services/sound.hpp"

namespace sd {
namespace {

Pcm tone(float seconds) {
  Pcm p;
  p.rate = 22050;
  p.samples.resize(static_cast<std::size_t>(seconds * static_cast<float>(p.rate)));
  for (std::size_t i = 0; i < p.samples.size(); ++i)
    p.samples[i] = static_cast<std::int16_t>(8000.0 * std::sin(static_cast<double>(i) * 0.06));
  return p;
}

class MixerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 1); }

  World world;
  sdl::MixerAudio* mixer = nullptr;
  ClipRef short_clip = make_clip("short", tone(0.2f));
  ClipRef long_clip = make_clip("long", tone(2.f));

  MixerTest() {
    world.make_current();
    if (sdl::install_mixer_audio(world)) mixer = dynamic_cast<sdl::MixerAudio*>(world.find_service<AudioDevice>());
  }
  void SetUp() override { ASSERT_NE(mixer, nullptr) << "the mixer did not open on the dummy driver"; }

  AudioSource& source(const ClipRef& clip) {
    auto& s = world.create("s").add<AudioSource>();
    s.clip = clip;
    return s;
  }
  // Unscaled time is what sounds run on; the game's time scale does not matter. The wait is a
  // whole number of frames of 0.05 s.
  void wait(float seconds) {
    const long frames = std::lround(seconds / 0.05f);
    for (long i = 0; i < frames; ++i) world.frame(0.05f);
  }
};

TEST_F(MixerTest, TheDeviceIsTheMixer) {
  EXPECT_STREQ(audio(world).name(), "sdl_audio");
  EXPECT_FLOAT_EQ(short_clip->length, 0.2f);
  // The card took the mixer's own format, and the mixer runs at the card's rate.
  EXPECT_EQ(mixer->rate(), Mixer::kRate);
  EXPECT_EQ(mixer->channels(), 2);
  EXPECT_EQ(mixer->mixer().rate(), mixer->rate());
}

TEST_F(MixerTest, ASourcePlaysOnAChannelForItsClipsLength) {
  auto& s = source(short_clip);
  s.play();
  EXPECT_TRUE(s.is_playing());
  EXPECT_TRUE(mixer->channel_active(s));
  wait(0.1f);
  EXPECT_TRUE(s.is_playing());
  wait(0.2f);
  EXPECT_FALSE(s.is_playing());
}

TEST_F(MixerTest, IdleChannelsAreReusedAndOnlyOverlapAddsOne) {
  auto& a = source(short_clip);
  auto& b = source(short_clip);
  a.play();
  a.play();  // again from the start: the same channel
  EXPECT_EQ(mixer->channel_count(), 1);
  b.play();  // while a plays
  EXPECT_EQ(mixer->channel_count(), 2);
  wait(0.3f);
  auto& c = source(short_clip);
  c.play();
  a.play();
  EXPECT_EQ(mixer->channel_count(), 2);  // both ended: their channels serve again
  EXPECT_TRUE(a.is_playing());
  EXPECT_TRUE(c.is_playing());
  EXPECT_FALSE(b.is_playing());
}

TEST_F(MixerTest, TheSoundControllersIdleSourcesAreReusedOnTheMixer) {
  Entity& e = world.create("SoundController");
  auto& controller = e.add<SoundController>();
  controller.star = short_clip;
  controller.PlaySoundEffect(Sounds::star);
  controller.PlaySoundEffect(Sounds::star);
  ASSERT_EQ(controller.Sources.size(), 2u);
  EXPECT_EQ(mixer->channel_count(), 2);
  wait(0.3f);
  controller.PlaySoundEffect(Sounds::star);
  controller.PlaySoundEffect(Sounds::star);
  EXPECT_EQ(controller.Sources.size(), 2u);
  EXPECT_EQ(mixer->channel_count(), 2);
}

TEST_F(MixerTest, StoppingDisablingAndDestroyingHaltTheChannel) {
  auto& a = source(long_clip);
  auto& b = source(long_clip);
  auto& c = source(long_clip);
  a.play();
  b.play();
  c.play();
  a.stop();
  EXPECT_FALSE(a.is_playing());
  EXPECT_FALSE(mixer->channel_active(a));
  b.set_enabled(false);
  EXPECT_FALSE(b.is_playing());
  EXPECT_TRUE(mixer->channel_active(c));
  world.destroy(c.entity());
  world.frame(0.01f);
  // The mixer lets a stopped voice go after a fade of a few milliseconds, on the card's thread.
  for (int i = 0; i < 200 && mixer->mixer().voices_in_use() > 0; ++i) SDL_Delay(5);
  EXPECT_EQ(mixer->mixer().voices_in_use(), 0);
}

TEST_F(MixerTest, ListenerVolumeAndPauseChangeWhatIsHeardNotTheTiming) {
  auto& s = source(short_clip);
  s.volume = 0.5f;
  s.play();
  audio(world).set_listener_volume(0.5f);
  audio(world).set_listener_paused(true);
  EXPECT_TRUE(mixer->held());
  EXPECT_TRUE(s.is_playing());
  auto& late = source(short_clip);
  late.play();  // starts held
  EXPECT_TRUE(late.is_playing());
  wait(0.3f);
  EXPECT_FALSE(s.is_playing());  // its time ran out, silently
  audio(world).set_listener_paused(false);
  EXPECT_FALSE(mixer->held());
  EXPECT_FALSE(mixer->channel_active(s));  // not resumed after its time
  EXPECT_FALSE(mixer->channel_active(late));
}

TEST_F(MixerTest, LosingTheWindowsFocusHoldsTheSoundUntilItComesBack) {
  auto& s = source(long_clip);
  s.play();
  Application::of(world).set_focused(false);
  EXPECT_TRUE(mixer->held());
  EXPECT_TRUE(s.is_playing());
  EXPECT_TRUE(mixer->channel_active(s));  // held, silently, not stopped
  Application::of(world).set_focused(true);
  EXPECT_FALSE(mixer->held());
  EXPECT_TRUE(mixer->channel_active(s));
  // The game's own mute stays while the focus returns.
  audio(world).set_listener_paused(true);
  Application::of(world).set_focused(false);
  Application::of(world).set_focused(true);
  EXPECT_TRUE(mixer->held());
}

TEST_F(MixerTest, AClipWithoutSamplesKeepsTimeSilently) {
  auto& s = source(make_clip("length only", 0.2f));
  s.play();
  EXPECT_TRUE(s.is_playing());
  EXPECT_FALSE(mixer->channel_active(s));
  wait(0.3f);
  EXPECT_FALSE(s.is_playing());
}

// Without a sound card to open the silent device stays, and a sound still lasts its length.
TEST(NoSoundCardTest, TheSilentDeviceStaysAndKeepsTheTime) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  World world;
  world.make_current();
  EXPECT_FALSE(sdl::install_mixer_audio(world));
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_STREQ(audio(world).name(), "silent");
  auto& s = world.create("s").add<AudioSource>();
  s.clip = make_clip("short", tone(0.2f));
  s.play();
  world.frame(0.1f);
  EXPECT_TRUE(s.is_playing());
  world.frame(0.15f);
  EXPECT_FALSE(s.is_playing());
}

}  // namespace
}  // namespace sd
