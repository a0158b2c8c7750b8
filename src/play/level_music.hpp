// The music of a level: its theme on the scene's `Backgound` source (by the level's decade, or
// the endless theme), the boss theme while a boss or a boss-class enemy is on screen, and the
// win or loss stinger when the level ends. It lives on the level's SoundController entity.
#pragma once

#include <vector>

#include "platform/core/entity.hpp"
#include "services/soundtrack.hpp"

namespace sd {

class LevelMusic final : public ComponentOf<LevelMusic> {
public:
  static inline Ref<LevelMusic> Instance;

  void on_create() override { Instance = this; }
  void start() override;
  void update() override;

  // A boss, or a boss-class enemy, has come on: the boss theme plays until none is left.
  void boss_entered(Entity& boss);
  void won();
  void lost();

  // The theme the level plays when no boss is on.
  Theme level_theme_now() const { return theme_; }

private:
  void follow();
  Theme theme_ = Theme::Level1;
  std::vector<Ref<Entity>> bosses_;
  bool over_ = false;
};

}  // namespace sd
