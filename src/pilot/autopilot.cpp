#include "pilot/autopilot.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/app/app.hpp"
#include "platform/app/input_script.hpp"
#include "platform/render/camera.hpp"
#include "player/player.hpp"
#include "words/game_options.hpp"
#include "words/offers.hpp"
#include "words/scenes.hpp"

namespace sd::pilot {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The whole number a label starts with ("999+" reads 999); -1 when it starts with none.
int leading_number(std::string_view s) {
  int n = 0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  return ec == std::errc{} && p != s.data() ? n : -1;
}

const ui::Text* text_of(const Entity* e) { return e ? e->get<ui::Text>() : nullptr; }

// The number shown by the label entity `name` (under `parent` when given); -1 when none shows.
int shown_number(World& w, const char* parent, const char* name) {
  const Entity* e = parent ? w.find(parent) : w.find(name);
  if (e && parent) e = e->find_child(name);
  const ui::Text* t = text_of(e);
  return t ? leading_number(t->text) : -1;
}

Vec2 canvas_to_view(World& w, Vec2 p) {
  const Screen& view = w.service<Screen>();
  return {p.x * static_cast<float>(view.width) / kScriptCanvas.x,
          p.y * static_cast<float>(view.height) / kScriptCanvas.y};
}

}  // namespace

bool same_input(const Input& a, const Input& b) {
  for (int k = 0; k < 3; ++k)
    if (a.mouse_button_down(k) != b.mouse_button_down(k) || a.mouse_button(k) != b.mouse_button(k) ||
        a.mouse_button_up(k) != b.mouse_button_up(k))
      return false;
  if (a.mouse_position() != b.mouse_position() || a.wheel() != b.wheel() || a.touch_count() != b.touch_count())
    return false;
  for (int i = 0; i < a.touch_count(); ++i) {
    const Touch &s = a.touch(i), &t = b.touch(i);
    if (s.finger != t.finger || s.position != t.position || s.phase != t.phase) return false;
  }
  for (std::size_t k = 0; k < static_cast<std::size_t>(Key::Count); ++k)
    if (a.key_down(static_cast<Key>(k)) != b.key_down(static_cast<Key>(k))) return false;
  return true;
}

void Autopilot::set_skill(const SkillModel& model, std::uint64_t seed) {
  skill_ = model;
  tuning.horizon = model.horizon;
  if (!model.pickups) tuning.w_pickup = 0.f;
  noise_.seed_with(seed);
  memory_.clear();
  noise_until_ = mistake_until_ = -1.0;
}

const Sight& Autopilot::recall() {
  if (skill_.reaction <= 0.f && skill_.attention <= 0) {
    crowd_ = bullets_near(sight_, tuning.crowd_radius);
    return sight_;
  }
  const Sight* old = &sight_;
  if (skill_.reaction > 0.f) {
    memory_.push_back(sight_);
    // The oldest look kept is the newest of those at least `reaction` seconds old.
    const double seen_by = sight_.time - static_cast<double>(skill_.reaction);
    while (memory_.size() >= 2 && memory_[1].time <= seen_by) memory_.pop_front();
    old = &memory_.front();
  }
  // A person who sees late still follows the paths of what they saw, up to now, and knows where
  // their own ship is (it is under their finger); what came in since is not seen yet.
  late_ = *old;
  const auto ahead = static_cast<float>(sight_.time - old->time);
  for (std::vector<Body>* list : {&late_.bullets, &late_.enemies, &late_.pickups})
    for (Body& b : *list) b.pos = b.at(ahead);
  late_.ship = sight_.ship;
  late_.untouchable = sight_.untouchable;
  late_.keep_out = sight_.keep_out;
  late_.time = sight_.time;
  // Nor does a person heed every bullet of a full screen: only the nearest few. But they do see
  // that the screen is full, which is when they reach for the shield and the ultimate.
  crowd_ = bullets_near(late_, tuning.crowd_radius);
  const auto heeded = static_cast<std::size_t>(skill_.attention);
  if (heeded > 0 && late_.bullets.size() > heeded) {
    const Vec2 ship = late_.ship;
    std::nth_element(
        late_.bullets.begin(), late_.bullets.begin() + static_cast<std::ptrdiff_t>(heeded), late_.bullets.end(),
        [ship](const Body& a, const Body& b) { return glm::length(a.pos - ship) < glm::length(b.pos - ship); });
    late_.bullets.resize(heeded);
  }
  return late_;
}

void Autopilot::set_role(Role r) {
  if (r == role_) return;
  if (r != Role::Off) reset();
  role_ = r;
}

void Autopilot::reset() {
  // The hand keeps what it holds: frame() lets go of it or goes on with it.
  rest_ = 0;
  pending_tap_.clear();
  scene_camera_ = {};
  scene_frames_ = 0;
  buttons_.clear();
  buttons_frame_ = -1000;
  popup_frames_ = 0;
  waiting_scene_ = false;
  giving_up_ = false;
  eyes_.forget();
  memory_.clear();
  planner_ = Planner{};
  target_ = Vec2{0.f};
  untouchable_since_ = -1.0;
  attempts_ = 0;
  gave_up_level_ = 0;
  campaign_done_ = false;
  shopped_ = false;
  shields_pressed_ = ultimates_pressed_ = 0;
}

void Autopilot::frame(World& w) {
  Input& in = w.service<Input>();
  Input base = used_;
  base.begin_frame();
  touched_ = !same_input(in, base);
  injected_ = injected_as_player_ = false;
  const Role before = role_;
  if (in.key_down(Key::F2) && !replaying && role_ != Role::Attract)
    set_role(role_ == Role::Player ? Role::Off : Role::Player);
  if (held_ && !in.mouse_button(0)) held_ = false;  // someone else let go of the button
  if (role_ == Role::Off) {
    // Switched off: the hand lets go, and a tap under way is lifted.
    if (held_ || tap_release_) {
      if (tap_release_) in.move_mouse(*tap_release_);
      release(in);
      tap_release_.reset();
    }
  } else {
    Camera* cam = Camera::main();
    const ObjectId scene = cam ? cam->id() : ObjectId{};
    if (!(scene == scene_camera_)) {
      scene_camera_ = scene;
      scene_frames_ = 0;
      waiting_scene_ = false;
      giving_up_ = false;
      popup_frames_ = 0;
      buttons_frame_ = -1000;
      pending_tap_.clear();
      eyes_.forget();
      memory_.clear();
      planner_ = Planner{};
      attempt_started_ = w.time().time;
      shields_pressed_ = ultimates_pressed_ = 0;
      untouchable_since_ = -1.0;
    }
    ++scene_frames_;
    // A press held from the scene before means nothing in this one: let go first.
    if (held_ && scene_frames_ == 1) {
      release(in);
    } else if (tap_release_) {
      in.move_mouse(*tap_release_);
      release(in);
      tap_release_.reset();
      rest_ = 2;
    } else {
      const std::string& name = w.scene_name();
      if (name == kLevelScene)
        level(w, in);
      else if (role_ == Role::Player && name == kMapScene)
        map(w, in);
      else if (role_ == Role::Player && name == kMenuScene)
        menu(w, in);
    }
  }
  injected_as_player_ = injected_ && (role_ == Role::Player || before == Role::Player);
  used_ = in;
}

void Autopilot::release(Input& in) {
  in.release_mouse(0);
  held_ = false;
  injected_ = true;
}

void Autopilot::refresh_buttons(World& w) {
  w.service<ui::UiSystem>().visible_buttons(w, buttons_);
  buttons_frame_ = scene_frames_;
}

const ui::UiSystem::VisibleButton* Autopilot::button(std::string_view name_or_label) const {
  const std::string wanted = lower(name_or_label);
  for (const auto& b : buttons_)
    if (lower(b.name) == wanted || lower(b.label) == wanted) return &b;
  return nullptr;
}

bool Autopilot::tap(World& w, Input& in, std::string_view name) {
  const std::optional<Vec2> at = find_button(w, name);
  if (!at) return false;
  in.move_mouse(*at);
  in.press_mouse(0);
  tap_release_ = *at;
  injected_ = true;
  return true;
}

int Autopilot::count_on(std::string_view name) const {
  const auto* b = button(name);
  if (!b || !b->interactable) return 0;
  return std::max(0, leading_number(b->label));
}

void Autopilot::steer(World& w, Input& in, Vec2 target) {
  const Camera* cam = Camera::main();
  if (!cam) return;
  if (!held_) {
    if (in.mouse_button(0)) {
      // The player's drag under way when the pilot took over: lifted first, so that the
      // pilot's own press starts a drag of its own.
      release(in);
      return;
    }
    // The finger goes down; the ship's drag target starts where the ship is.
    const Vec2 at = canvas_to_view(w, tuning.press_at);
    const Vec3 p = cam->screen_to_world(at);
    grab_pointer_ = {p.x, p.y};
    grab_ship_ = sight_.ship;
    in.move_mouse(at);
    in.press_mouse(0);
    held_ = true;
    injected_ = true;
    target_ = sight_.ship;
    return;
  }
  if (skill_.finger_speed > 0.f) {
    // The finger covers at most finger_speed units a second of the drag.
    const float most = skill_.finger_speed * w.time().unscaled_delta_time;
    const Vec2 gap = target - target_;
    const float length = glm::length(gap);
    if (length > most) target = target_ + gap * (most / length);
  }
  // The drag moves the ship's target by the pointer's movement since the press.
  const Vec2 pointer = grab_pointer_ + (target - grab_ship_);
  in.move_mouse(cam->world_to_screen({pointer.x, pointer.y, 0.f}));
  injected_ = true;
  target_ = target;
}

void Autopilot::level(World& w, Input& in) {
  if (rest_ > 0) --rest_;
  if (scene_frames_ - buttons_frame_ >= 10) refresh_buttons(w);
  const bool won = button("NextLevel") != nullptr;
  const bool lost = button("try again") != nullptr;
  const bool paused = button("Resume") != nullptr;
  if (won || lost || paused) {
    if (held_) {
      release(in);
      return;
    }
    if (role_ != Role::Player || waiting_scene_ || rest_ > 0) return;
    if (++popup_frames_ < static_cast<int>(tuning.popup_wait * 60.f)) return;
    refresh_buttons(w);
    const int level_number = shown_number(w, "HUD", "Level");
    if (paused && !giving_up_) return;  // the player paused: the pilot waits with them
    if (won) {
      attempts_ = 0;
      shopped_ = false;
      waiting_scene_ = tap(w, in, policy.next_level ? "NextLevel" : "Map");
      return;
    }
    ++attempts_;  // a lost ship, or an attempt given up from the pause screen
    if (attempts_ >= tuning.attempts) {
      gave_up_level_ = level_number > 0 ? level_number : -1;
      std::fprintf(stderr, "stardrift: note: autopilot: gave level %d up after %d attempts\n", level_number, attempts_);
      if (tap(w, in, "Map")) {
        waiting_scene_ = true;
        set_role(Role::Off);
      }
      return;
    }
    waiting_scene_ = tap(w, in, "Restart");
    return;
  }
  popup_frames_ = 0;

  eyes_.look(w, sight_);
  sight_.keep_out = {};
  if (const PlayerCs* ship = PlayerCs::Ins.get())
    for (std::size_t k = 0; k < sight_.keep_out.size() && k < std::size(ship->keep_out); ++k) {
      const Boundary& b = ship->keep_out[k];
      sight_.keep_out[k] = {{b.xMin, b.yMin}, {b.xMax, b.yMax}};
    }
  if (!sight_.ship_seen) {
    if (held_) release(in);
    return;
  }
  const Sight& seen = recall();  // what it plays on: this frame's look, or one of a while ago
  const double now = sight_.time;
  if (!seen.untouchable)
    untouchable_since_ = -1.0;
  else if (untouchable_since_ < 0.0)
    untouchable_since_ = now;
  // While it cannot be hit for a good while yet, the pilot only aims.
  const bool careless =
      seen.untouchable && now - untouchable_since_ < tuning.untouchable_seconds - tuning.horizon - 0.3f;
  const Camera* cam = Camera::main();
  std::optional<float> aim = planner_.aim(seen, tuning, cam ? cam->half_height() : 5.f);
  const bool noisy = skill_.aim_noise > 0.f || skill_.dodge_noise > 0.f;
  if (noisy && now >= noise_until_) {
    noise_until_ = now + skill_.noise_every;
    aim_off_ = noise_.range(-skill_.aim_noise, skill_.aim_noise);
    dodge_off_ = {noise_.range(-skill_.dodge_noise, skill_.dodge_noise),
                  noise_.range(-skill_.dodge_noise, skill_.dodge_noise)};
  }
  if (aim && aim_off_ != 0.f) *aim += aim_off_;
  const Plan plan = planner_.choose(seen, tuning, target_, aim, careless);
  Vec2 goal = plan.target;
  if (noisy || skill_.mistakes > 0.f) {
    goal += dodge_off_;
    if (skill_.mistakes > 0.f && now >= mistake_until_ && noise_.value() < skill_.mistakes * w.time().delta_time) {
      // A wrong move: for a moment the finger heads for a point of the area it did not mean.
      mistake_until_ = now + skill_.mistake_seconds;
      mistake_to_ = {noise_.range(tuning.area_min.x, tuning.area_max.x),
                     noise_.range(tuning.area_min.y, tuning.area_max.y)};
    }
    if (now < mistake_until_) goal = mistake_to_;
    goal = glm::clamp(goal, tuning.area_min, tuning.area_max);
  }

  if (role_ == Role::Player && pending_tap_.empty()) {
    if (!giving_up_ && now - attempt_started_ > tuning.give_up_after) {
      giving_up_ = true;  // too long: pause and restart from the pause screen
      pending_tap_ = "Pause";
    } else if (policy.use_items && skill_.items != ItemUse::Never && !seen.untouchable) {
      const bool hit_coming = plan.first_hit <= tuning.shield_when;
      const bool crowded = crowd_ >= tuning.crowd;
      const int shields = count_on("Protect"), ultimates = count_on("Ultimate");
      if (skill_.items == ItemUse::Always) {
        if (hit_coming && shields > 0)
          pending_tap_ = "Protect";
        else if ((hit_coming || crowded) && ultimates > 0)
          pending_tap_ = "Ultimate";
      } else if (crowded) {
        // Only once the screen fills: the shield for a hit it sees coming, else the ultimate.
        if (hit_coming && shields > 0)
          pending_tap_ = "Protect";
        else if (ultimates > 0)
          pending_tap_ = "Ultimate";
      }
    }
  }
  if (!pending_tap_.empty() && rest_ == 0) {
    if (held_) {
      release(in);  // the press comes in the next frame
      return;
    }
    refresh_buttons(w);
    if (tap(w, in, pending_tap_)) {
      if (pending_tap_ == "Protect") ++shields_pressed_;
      if (pending_tap_ == "Ultimate") ++ultimates_pressed_;
      buttons_frame_ = -1000;  // the counts change
    }
    pending_tap_.clear();
    return;
  }
  // The ship keeps out of the HUD's item buttons: a goal over one (after noise or a wrong move)
  // is lifted clear of it, as the planner's points are.
  steer(w, in, clear_of_keep_out(sight_, goal));
}

void Autopilot::map(World& w, Input& in) {
  if (held_) {
    release(in);
    return;
  }
  if (waiting_scene_ || rest_ > 0) {
    if (rest_ > 0) --rest_;
    return;
  }
  if (scene_frames_ < 6) return;  // the map scrolls to the current level when it opens
  refresh_buttons(w);
  if (policy.shop && !shopped_) {
    if (!button(offers::kOffers[0].buy)) {
      if (!tap(w, in, "Shop")) shopped_ = true;
      return;
    }
    // The buying rule, over the shop's offers as the screen shows them: while the coins pay for
    // one, first the stock offers up to the reserve (the one owned fewer of, the earlier offer on
    // a tie), then the upgrades up to their limits (their buttons turn off there), then the stock
    // offers again up to the cap.
    const int coins = shown_number(w, "Coins", "money");
    auto room = [](int owned, int most, const ui::UiSystem::VisibleButton* buy) {
      return owned >= 0 && owned < most && buy && buy->interactable;
    };
    const offers::Offer* pick = nullptr;
    for (const int most : {tuning.shop_reserve, -1, tuning.shop_cap}) {
      int fewest = 0;
      for (const offers::Offer& o : offers::kOffers) {
        const auto* buy = button(o.buy);
        if (most < 0) {
          if (o.pilot == offers::PilotBuys::Upgrade && buy && buy->interactable) {
            pick = &o;
            break;
          }
        } else if (o.pilot == offers::PilotBuys::Stock) {
          const int owned = shown_number(w, o.card, "Owned");
          if (room(owned, most, buy) && (!pick || owned < fewest)) {
            pick = &o;
            fewest = owned;
          }
        }
      }
      if (pick) break;
    }
    const auto* pick_button = pick ? button(pick->buy) : nullptr;
    const int price = pick_button ? leading_number(pick_button->label) : -1;
    if (price > 0 && coins >= price && pick) {
      tap(w, in, pick->buy);
      return;
    }
    shopped_ = true;
    tap(w, in, "CloseShop");
    return;
  }
  // The current level is the button the ship marker sits on; once every level is won it waits
  // beyond the last one, on no button.
  const Entity* marker = w.find("planelv");
  const Entity* on = marker ? marker->parent() : nullptr;
  const auto* level = on ? button(on->name) : nullptr;
  if (!level || level->name != on->name) {
    campaign_done_ = true;
    set_role(Role::Off);
    return;
  }
  if (tap(w, in, on->name)) {
    waiting_scene_ = true;
    attempts_ = 0;
  }
}

void Autopilot::menu(World& w, Input& in) {
  if (held_) {
    release(in);
    return;
  }
  if (waiting_scene_ || scene_frames_ < 3) return;
  if (tap(w, in, "Play")) waiting_scene_ = true;
}

Autopilot& install_autopilot(World& world) {
  Autopilot& pilot = world.service<Autopilot>();
  pilot.tuning = load_pilot_tuning(world);
  // The run's model, its noise seeded from the run's seed (mixed, so that its draws are not the
  // world's own sequence).
  const GameOptions& opt = world.service<GameLaunch>().options;
  pilot.set_skill(skill_model(pilot.tuning, opt.pilot), opt.seed.value_or(Random::kDefaultSeed) ^ 0x5eed0ff19e71ULL);
  world.service<FrameHooks>().before_frame.push_back([](World& w) { w.service<Autopilot>().frame(w); });
  return pilot;
}

}  // namespace sd::pilot
