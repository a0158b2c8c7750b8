// Animation controllers: named states that flip a sprite renderer through frames or tint it over
// time, and named boolean parameters whose values move the controller between states.
//
// A state has sprite frames at a frame rate and/or tint keys, and loops or plays once and goes to
// its `next`; transitions go from a state (or any) to a state while a parameter has a value;
// parameters start false. play(name) and set_bool(name, value) change nothing and return false
// for unknown names. Entering a state restores the renderer's sprite and colour from when the
// animator started; tint keys multiply that colour. It runs on game time.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/entity.hpp"
#include "platform/render/graphics.hpp"
#include "platform/render/render.hpp"

namespace sd {

struct AnimationState {
  std::string name;
  std::vector<std::shared_ptr<const Sprite>> frames;  // none: the sprite is left as it is
  float frame_rate = 12.f;
  struct TintKey {
    float time;  // seconds from the state's start
    Color color;
  };
  std::vector<TintKey> tint;  // none: the colour is left as it is; keys in time order
  bool loop = true;
  // Where a state that does not loop goes when it has played once ("" stays on its last frame).
  std::string next;

  // Seconds one pass takes: the frames' or the tint keys', whichever is longer.
  float length() const;
};

struct AnimatorTransition {
  std::string from;  // "" from any state
  std::string to;
  std::string parameter;
  bool value = true;  // taken while the parameter has this value
};

struct AnimatorController {
  std::vector<AnimationState> states;
  std::vector<std::string> parameters;  // boolean, false at the start
  std::vector<AnimatorTransition> transitions;
  std::string default_state;  // "" the first state

  const AnimationState* find(std::string_view name) const;
};

// Plays a controller on the sprite renderer of its entity. Game time drives it, so it stands
// still at time scale 0. Entering a state first restores the sprite and colour the renderer had
// when the animator started, then the state's own frames and tint apply.
class Animator : public ComponentOf<Animator> {
public:
  std::shared_ptr<const AnimatorController> controller;
  float speed = 1.f;

  // Switches to a state now; false (and no change) when the controller has no such state.
  bool play(std::string_view state);
  // False (and no change) when the controller declares no such parameter.
  bool set_bool(std::string_view parameter, bool value);
  bool get_bool(std::string_view parameter) const;

  const std::string& current_state() const { return state_; }
  float state_time() const { return time_; }

  void start() override;
  void update() override;

private:
  void ensure_ready();
  void apply();
  void follow_transitions();

  std::string state_;
  float time_ = 0.f;
  std::vector<std::pair<std::string, bool>> values_;
  bool ready_ = false;
  std::shared_ptr<const Sprite> base_sprite_;
  Color base_color_ = Color::white();
};

}  // namespace sd
