#include "player/player.hpp"

#include <algorithm>
#include <cmath>

#include "platform/app/app.hpp"
#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"
#include "player/guns.hpp"
#include "words/game_options.hpp"

namespace sd {

Ref<PlayerCs> PlayerCs::Ins;

namespace {
// The world point under a pointer at `pixels`; only x and y count.
bool world_point(Vec2 pixels, Vec2& out) {
  const Camera* cam = Camera::main();
  if (!cam) return false;
  const Vec3 p = cam->screen_to_world(pixels);
  out = {p.x, p.y};
  return true;
}

float follow_fraction(float speed, float dt) { return std::clamp(dt * speed, 0.f, 1.f); }
}  // namespace

void PlayerCs::on_create() {
  Ins = this;
  ShipLink::Current = this;
  HeartNum = 3;
}

void PlayerCs::start() {
  // Without a gun controller the set-up stops here: the band stays empty and the ship still.
  if (!ChangeGun0()) return;
  const Camera* cam = Camera::main();
  if (!cam) return;
  _maxY = cam->orthographic_size;
  isPlay = true;
  _maxX = _maxY * cam->aspect;
}

bool PlayerCs::kept_out(Vec2 p) const {
  for (const Boundary& b : keep_out)
    if (b.xMin < b.xMax && b.yMin < b.yMax && b.xMin < p.x && p.x < b.xMax && b.yMin < p.y && p.y < b.yMax) return true;
  return false;
}

bool PlayerCs::change_gun(int n) {
  GunController* guns = GunController::Ins.get();
  if (!guns || !guns->ChangeGun(n)) return false;
  IdGun = n;
  return true;
}

bool PlayerCs::ChangeGun0() { return change_gun(0); }
bool PlayerCs::ChangeGun1() { return change_gun(1); }
bool PlayerCs::ChangeGun2() { return change_gun(2); }

void PlayerCs::update() {
  if (!drag_step()) steer_step();
  shortcuts();
}

// Mouse first, then the first touch. A platform that reports a touch as a mouse press too runs
// both: the touch adds nothing to the target then, but the ship eases a second time.
bool PlayerCs::drag_step() {
  const Input& in = world().service<Input>();
  Vec2 p;
  bool used = false;
  if (in.mouse_button_down(0) && world_point(in.mouse_position(), p)) {
    begin_drag(p);
    used = true;
  }
  if (in.mouse_button(0) && world_point(in.mouse_position(), p)) {
    used |= p != oldPos;
    move_rule(p);
  }
  if (in.touch_count() > 0) {
    const Touch& t = in.touch(0);
    if (t.phase == TouchPhase::Began && world_point(t.position, p)) {
      begin_drag(p);
      used = true;
    }
    if (t.phase == TouchPhase::Moved && world_point(t.position, p)) {
      move_rule(p);
      used = true;
    }
  }
  return used;
}

// One step along the held direction, held to the drag band (a ship outside it is never pushed
// further out, nor pulled in at once). The drag target follows the ship, so a pointer still held
// drags on from where the keys left it.
void PlayerCs::steer_step() {
  const Input& in = world().service<Input>();
  auto held = [&](Key a, Key b, PadButton c) { return in.key_held(a) || in.key_held(b) || in.pad_held(c); };
  Vec2 dir{static_cast<float>(held(Key::Right, Key::D, PadButton::DpadRight)) -
               static_cast<float>(held(Key::Left, Key::A, PadButton::DpadLeft)),
           static_cast<float>(held(Key::Up, Key::W, PadButton::DpadUp)) -
               static_cast<float>(held(Key::Down, Key::S, PadButton::DpadDown))};
  if (dir.x != 0.f || dir.y != 0.f) {
    dir /= std::sqrt(dir.x * dir.x + dir.y * dir.y);
  } else {
    const Vec2 stick = in.left_stick();
    dir = {stick.x, -stick.y};  // the stick's y runs down, the world's up
  }
  if ((dir.x == 0.f && dir.y == 0.f) || _maxY <= 0.f) return;
  const float step = steerSpeed * world().time().delta_time;
  if (!(step > 0.f)) return;
  const Vec3 here = transform().position();
  // Just inside the band's open edges.
  constexpr float kInside = 1e-3f;
  auto hold = [](float from, float to, float lo, float hi) {
    return std::clamp(to, std::min(lo, from), std::max(hi, from));
  };
  const Vec2 here_at{here.x, here.y};
  Vec2 next = {hold(here.x, here.x + dir.x * step, -_maxX + kInside, _maxX - kInside),
               hold(here.y, here.y + dir.y * step, 0.3f - _maxY + kInside, _maxY - 0.5f - kInside)};
  // Into a button's rectangle: held just outside the edge it came through, so it slides along. A
  // ship already inside one (the view changed size) moves freely until it is out.
  for (const Boundary& b : keep_out) {
    if (kept_out(here_at) || !kept_out(next)) break;
    if (!(b.xMin < next.x && next.x < b.xMax && b.yMin < next.y && next.y < b.yMax)) continue;
    if (here.y >= b.yMax)
      next.y = b.yMax + kInside;
    else if (here.y <= b.yMin)
      next.y = b.yMin - kInside;
    else if (here.x <= b.xMin)
      next.x = b.xMin - kInside;
    else if (here.x >= b.xMax)
      next.x = b.xMax + kInside;
  }
  if (!kept_out(here_at) && kept_out(next)) return;  // in a corner between two: it waits
  transform().set_position({next.x, next.y, 0.f});
  PlayerPos = next;
  abc = {next.x, next.y, 0.f};
}

void PlayerCs::begin_drag(Vec2 pointer) {
  oldPos = pointer;
  const Vec3 here = transform().position();
  PlayerPos = {here.x, here.y};
}

// The target collects the pointer's movement; the ship eases towards it only while the target
// lies strictly inside the band (0.3 clear of the bottom edge, 0.5 of the top). Outside it the
// ship waits where it is, and the pointer must come back by its overshoot before it follows.
void PlayerCs::move_rule(Vec2 pointer) {
  PlayerPos += pointer - oldPos;
  if (-_maxX < PlayerPos.x && PlayerPos.x < _maxX && 0.3f - _maxY < PlayerPos.y && PlayerPos.y < _maxY - 0.5f &&
      !kept_out(PlayerPos)) {
    abc = {PlayerPos.x, PlayerPos.y, 0.f};
    const float t = follow_fraction(speed, world().time().delta_time);
    const Vec3 here = transform().position();
    const Vec2 now{here.x, here.y};
    Vec2 next = now + (Vec2{abc.x, abc.y} - now) * t;
    // The way to the target may cut a button's corner: then only the part of the step that
    // stays clear is taken (across, or up and down), or none.
    if (!kept_out(now) && kept_out(next)) {
      if (!kept_out({next.x, now.y}))
        next.y = now.y;
      else if (!kept_out({now.x, next.y}))
        next.x = now.x;
      else
        next = now;
    }
    transform().set_position({next.x, next.y, 0.f});
  }
  oldPos = pointer;
}

// Testing keys, with --test-keys only: W now steers, so the piercing gun is on E.
void PlayerCs::shortcuts() {
  const GameLaunch* launch = world().find_service<GameLaunch>();
  if (!launch || !launch->options.test_keys) return;
  const Input& in = world().service<Input>();
  if (in.key_down(Key::B)) {
    GunController* guns = GunController::Ins.get();
    if (!guns) return;
    guns->ChangeLeverGun();
  }
  if (in.key_down(Key::Q) && !ChangeGun0()) return;
  if (in.key_down(Key::E)) ChangeGun1();
}

// --- PlayerController ---------------------------------------------------------------------------

void PlayerController::start() { player = &transform(); }

void PlayerController::update() {
  Transform* t = player.get();
  if (!t) return;
  const Input& in = world().service<Input>();
  Vec2 p;
  if (in.mouse_button_down(0)) {
    if (!world_point(in.mouse_position(), p)) return;
    const Vec3 here = t->position();
    offset = p - Vec2{here.x, here.y};
    isDragging = true;
  } else if (in.mouse_button_up(0)) {
    offset = {0.f, 0.f};
    isDragging = false;
    return;
  } else if (!isDragging) {
    return;
  }
  if (!world_point(in.mouse_position(), p)) return;
  const Vec2 target = p - offset;
  const float f = follow_fraction(speed, world().time().delta_time);
  const Vec3 here = t->position();
  const Vec2 now{here.x, here.y};
  const Vec2 next = now + (target - now) * f;
  t->set_position({next.x, next.y, 0.f});
}

}  // namespace sd
