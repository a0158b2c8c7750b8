// The soundtrack: which theme plays, on which source, and the stingers of a level's end.
//
// A theme plays looping on the music bus. Menu and map share one source on an entity kept across
// scenes, so the menu theme runs on from the menu to the map and back; a level plays its themes
// on the scene's own `Backgound` source. A new theme crossfades with the old (the mixer fades a
// stopped song out while the new one comes in); asking again for the theme that plays changes
// nothing. A stinger (the win, the loss) stops the theme and plays once.
//
// The themes are songs (clips with a Song) that the content gives at launch; a theme without a
// clip is silence. The music volume of the settings ("MusicVolume") is read at every start and by
// `refresh_volume` when the setting moves.
#pragma once

#include <array>
#include <cstdint>

#include "platform/audio/audio.hpp"
#include "platform/core/world.hpp"

namespace sd {

enum class Theme : std::uint8_t { None, Menu, Level1, Level2, Level3, Boss, Endless, Win, Loss };
inline constexpr int kThemeCount = 9;

// The level theme of normal-mode level `level`: 1-20, 21-40, 41-60 (and on, the last).
Theme level_theme(int level);

class Soundtrack : public Service {
public:
  // The clip of each theme, by its value; null: that theme is silent.
  std::array<ClipRef, kThemeCount> clips{};

  // Plays `theme` looping on `source`, or on the kept menu source when `source` is null; what
  // another source played stops.
  void play(World& world, Theme theme, AudioSource* source = nullptr);
  // Stops the theme and plays `stinger` once.
  void sting(World& world, Theme stinger);
  // Stops whatever plays (with the mixer's fade).
  void stop(World& world);
  // The theme playing, None when none (a stinger is not a theme).
  Theme theme() const { return theme_; }
  // The source the theme plays on now (null when none).
  AudioSource* source() const { return on_.get(); }
  // The source of the last stinger (null before the first).
  AudioSource* stinger() const { return sting_source_.get(); }
  // Makes the soundtrack's own sources (on entities kept across scenes) if they are not made
  // yet: a scene calls it as it is built, so that no entity is added later in play.
  void prepare(World& world);
  // The music volume of the settings, heard at once on what plays.
  void refresh_volume(World& world);
  // A volume (0 to 1) heard at once, while the settings slider moves.
  void set_volume(float volume);
  // The songs have come (they are rendered in the background): the clips are taken, and the
  // theme asked for meanwhile starts.
  void deliver(World& world, const std::array<ClipRef, kThemeCount>& made);

private:
  AudioSource& kept(World& world, Ref<AudioSource>& slot, const char* name);
  Theme theme_ = Theme::None;
  Ref<AudioSource> on_;
  Ref<AudioSource> menu_source_, sting_source_;
};

}  // namespace sd
