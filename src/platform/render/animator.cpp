/*
 * Runs a state machine over named animation states and writes the current state's frame and tint
 * to the entity's SpriteRenderer. An update follows at most one parameter transition, advances the
 * clock, then either enters the state's next or applies the pose. Both ways of changing state go
 * through play, which zeroes the clock and restores the base look that ensure_ready captured.
 */
#include "platform/render/animator.hpp"

#include <algorithm>
#include <cmath>

namespace sd {

float AnimationState::length() const {
  const float frames_len = frames.empty() || frame_rate <= 0.f ? 0.f : static_cast<float>(frames.size()) / frame_rate;
  const float tint_len = tint.empty() ? 0.f : tint.back().time;
  return std::max(frames_len, tint_len);
}

const AnimationState* AnimatorController::find(std::string_view name) const {
  for (const auto& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

// The body runs once, on the first of start, play, set_bool or update, so a play made before start
// is not undone by it.
void Animator::ensure_ready() {
  if (ready_) return;
  ready_ = true;
  if (const auto* r = entity().get<SpriteRenderer>()) {
    base_sprite_ = r->sprite;
    base_color_ = r->color;
  }
  values_.clear();
  if (controller) {
    for (const auto& p : controller->parameters) values_.emplace_back(p, false);
    if (state_.empty()) {
      if (!controller->default_state.empty() && controller->find(controller->default_state))
        state_ = controller->default_state;
      else if (!controller->states.empty())
        state_ = controller->states.front().name;
    }
  }
}

void Animator::start() {
  ensure_ready();
  apply();
}

bool Animator::play(std::string_view name) {
  ensure_ready();
  if (!controller || !controller->find(name)) return false;
  state_ = std::string(name);
  time_ = 0.f;
  if (auto* r = entity().get<SpriteRenderer>()) {
    r->sprite = base_sprite_;
    r->color = base_color_;
  }
  apply();
  return true;
}

bool Animator::set_bool(std::string_view name, bool value) {
  ensure_ready();
  for (auto& [k, v] : values_)
    if (k == name) {
      v = value;
      return true;
    }
  return false;
}

bool Animator::get_bool(std::string_view name) const {
  for (const auto& [k, v] : values_)
    if (k == name) return v;
  return false;
}

void Animator::follow_transitions() {
  if (!controller) return;
  for (const auto& t : controller->transitions) {
    // Without this skip, a transition from any state would restart its target every frame while
    // the parameter holds.
    if (t.to == state_) continue;
    if (!t.from.empty() && t.from != state_) continue;
    if (get_bool(t.parameter) != t.value) continue;
    play(t.to);
    return;
  }
}

void Animator::update() {
  ensure_ready();
  if (!controller) return;
  follow_transitions();
  const AnimationState* s = controller->find(state_);
  if (!s) return;
  time_ += world().time().delta_time * speed;
  const float len = s->length();
  // Time past the end is dropped, since play starts the next state at 0. If next names no state,
  // play returns false and the last pose holds.
  if (!s->loop && len > 0.f && time_ >= len && !s->next.empty() && s->next != state_) {
    if (play(s->next)) return;
  }
  apply();
}

void Animator::apply() {
  if (!controller) return;
  const AnimationState* s = controller->find(state_);
  auto* r = entity().get<SpriteRenderer>();
  if (!s || !r) return;
  const float len = s->length();
  float t = time_;
  if (len > 0.f) t = s->loop ? std::fmod(std::max(0.f, t), len) : std::clamp(t, 0.f, len);

  if (!s->frames.empty() && s->frame_rate > 0.f) {
    const auto n = static_cast<long long>(s->frames.size());
    // At 12 frames a second, t = 0.3 gives 3.6, so frame 3. A finished state has t = length, which
    // can give n, hence the clamp.
    long long i = static_cast<long long>(std::floor(t * s->frame_rate));
    i = std::clamp(i, 0LL, n - 1);
    r->sprite = s->frames[static_cast<std::size_t>(i)];
  }
  if (!s->tint.empty()) {
    Color c = s->tint.front().color;
    for (std::size_t k = 1; k < s->tint.size(); ++k) {
      const auto& a = s->tint[k - 1];
      const auto& b = s->tint[k];
      // The first key at or after t ends the segment. Before the first key the clamp holds its
      // colour, and two keys at one time skip the division by zero.
      if (t <= b.time) {
        const float span = b.time - a.time;
        c = span > 0.f ? lerp(a.color, b.color, std::clamp((t - a.time) / span, 0.f, 1.f)) : b.color;
        break;
      }
      c = b.color;
    }
    r->color = base_color_ * c;
  }
}

}  // namespace sd
