#include "services/soundtrack.hpp"

#include "platform/core/entity.hpp"
#include "services/sound.hpp"

namespace sd {

Theme level_theme(int level) {
  if (level <= 20) return Theme::Level1;
  if (level <= 40) return Theme::Level2;
  return Theme::Level3;
}

AudioSource& Soundtrack::kept(World& world, Ref<AudioSource>& slot, const char* name) {
  if (AudioSource* s = slot.get()) return *s;
  Entity& e = world.create(name);
  world.keep_across_scenes(e);
  AudioSource& s = e.add<AudioSource>();
  s.bus = Bus::Music;
  slot = &s;
  return s;
}

void Soundtrack::prepare(World& world) {
  kept(world, menu_source_, "Soundtrack");
  kept(world, sting_source_, "Stinger");
}

void Soundtrack::play(World& world, Theme theme, AudioSource* source) {
  prepare(world);
  if (!source) source = menu_source_.get();
  const auto index = static_cast<std::size_t>(theme);
  const ClipRef clip = index < clips.size() ? clips[index] : nullptr;
  if (theme == theme_ && on_.get() == source && source->clip == clip && source->is_playing()) return;
  if (AudioSource* old = on_.get(); old && old != source) old->stop();
  // A theme without its clip yet (the songs are still being rendered) is remembered: it starts
  // when they come.
  if (AudioSource* s = sting_source_.get()) s->stop();
  theme_ = theme;
  on_ = source;
  source->bus = Bus::Music;
  source->loop = true;
  source->clip = clip;
  source->volume = music_volume(world);
  if (clip)
    source->play();  // a source that played another song lets it fade out as this one comes in
  else
    source->stop();
}

void Soundtrack::sting(World& world, Theme stinger) {
  stop(world);
  const auto index = static_cast<std::size_t>(stinger);
  const ClipRef clip = index < clips.size() ? clips[index] : nullptr;
  if (!clip) return;
  prepare(world);
  AudioSource& s = *sting_source_.get();
  s.bus = Bus::Music;
  s.loop = false;
  s.clip = clip;
  s.volume = music_volume(world);
  s.play();
}

void Soundtrack::stop(World&) {
  if (AudioSource* s = on_.get()) s->stop();
  on_ = nullptr;
  theme_ = Theme::None;
}

void Soundtrack::deliver(World& world, const std::array<ClipRef, kThemeCount>& made) {
  clips = made;
  if (AudioSource* s = on_.get(); s && theme_ != Theme::None) play(world, theme_, s);
}

void Soundtrack::refresh_volume(World& world) { set_volume(music_volume(world)); }

void Soundtrack::set_volume(float volume) {
  for (Ref<AudioSource>* r : {&on_, &sting_source_})
    if (AudioSource* s = r->get()) s->set_volume(volume);
}

}  // namespace sd
