// The campaign's ending, on the level map: after a win of the last level the map opens with it
// (CampaignEnding), and once every level is won a button at the map's far end plays it again.
// It is a screen over the map that shows its parts one after another (the title, the totals,
// then the credits rising), and its button, on show from the start, returns to the map.
#pragma once

#include <vector>

#include "platform/core/entity.hpp"
#include "platform/ui/ui.hpp"

namespace sd {

class EndingRoll : public ComponentOf<EndingRoll> {
public:
  static constexpr float kBeat = 0.6f;          // seconds between two parts coming in
  static constexpr float kCreditsSpeed = 30.f;  // canvas units a second the credits rise
  static constexpr float kCreditsRise = 90.f;   // how far they rise before they stop

  Ref<Entity> screen;              // everything it shows, hidden while it is not playing
  std::vector<Ref<Entity>> parts;  // shown one after another, in this order
  Ref<Entity> credits;             // the column that rises once the parts are in
  Ref<ui::Text> stars, coins, score;

  static inline Ref<EndingRoll> Instance;  // the map's, published on creation

  EndingRoll();
  void on_create() override { Instance = this; }
  // Shows the ending from its beginning, with the totals as stored now.
  void Play();
  // Hides it: the map is there again.
  void Close();
  bool playing() const { return screen && screen->active(); }
  int plays() const { return plays_; }

  void update() override;

private:
  float t_ = 0.f;
  Vec3 credits_home_{0.f};
  bool home_read_ = false;
  int plays_ = 0;
  bool totals_due_ = false;
  void show_totals();
};

}  // namespace sd
