#include "frontend/attract.hpp"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "platform/app/app.hpp"
#include "platform/audio/audio.hpp"
#include "platform/input/input.hpp"
#include "platform/storage/background_writer.hpp"
#include "platform/storage/folders.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/storage/resources.hpp"
#include "play/gameplay_controller.hpp"
#include "play/level_script.hpp"
#include "services/read_write_file.hpp"
#include "words/pref_keys.hpp"
#include "words/scenes.hpp"

namespace sd {
namespace {

constexpr const char* kListFile = "score.sk";
constexpr int kDemoLevels = 10;

std::string make_scratch() { return folders::make_scratch_folder("stardrift-attract-"); }

// Held and released mouse buttons count as well as fresh presses; pointer movement is left to
// AttractMode::update.
bool anything_pressed(const Input& in) {
  for (int b = 0; b < 3; ++b)
    if (in.mouse_button_down(b) || in.mouse_button(b) || in.mouse_button_up(b)) return true;
  for (std::size_t k = 0; k < static_cast<std::size_t>(Key::Count); ++k)
    if (in.key_down(static_cast<Key>(k))) return true;
  return in.touch_count() > 0 || in.wheel() != 0.f;
}

}  // namespace

AttractSession::~AttractSession() {
  if (scratch_.empty()) return;
  // A demo's save may still be with the background writer: it lands (in the scratch folder)
  // before the folder goes, so that no file is made in a folder being removed.
  files::BackgroundWriter::instance().drain();
  folders::remove_tree(scratch_);
}

int AttractSession::next_level(World& w) const {
  const int reached = keys::read(w.service<Prefs>(), keys::MaxLevel);
  const int last = std::max(1, last_level_script(w.service<Resources>()));
  // With level 4 reached and 30 scripts the span is 4, so the demos play 1, 2, 3, 4, 1. The lower
  // bound of 1 keeps the modulo from dividing by zero.
  const int span = std::clamp(std::min(reached, last), 1, kDemoLevels);
  return 1 + shown_ % span;
}

bool AttractSession::begin(World& w) {
  pilot::Autopilot* pilot = w.find_service<pilot::Autopilot>();
  // The checks that can fail come before the first change, so a false return has nothing to undo.
  if (active_ || !pilot || pilot->role() != pilot::Role::Off) return false;
  const std::string scratch = make_scratch();
  if (scratch.empty()) return false;
  const int level = next_level(w);
  ++shown_;

  // The storage: the store keeps changes in memory, and the data folder becomes the scratch
  // folder with a copy of the list file, which a win may rewrite there.
  DataFolder& folder = w.service<DataFolder>();
  folder_ = folder;
  if (!folder.path().empty()) {
    const std::string list = folder.path() + "/" + kListFile;
    if (folders::is_regular_file(list)) folders::copy_file(list, scratch + "/" + kListFile);
  }
  scratch_ = scratch;
  Prefs& prefs = w.service<Prefs>();
  // Must come before the set_int calls below, or the demo's level and mode would land in the
  // player's preferences.
  prefs.begin_scratch();
  folder.choose(scratch_);
  folder.prepare();
  prefs.set_int(keys::levelgame.name, level);
  prefs.set_int(keys::EL.name, 0);

  AudioDevice& sound = audio(w);
  volume_ = sound.listener_volume();
  paused_ = sound.listener_paused();
  sound.set_listener_volume(0.f);
  sound.set_listener_paused(true);

  policy_ = pilot->policy;
  pilot->policy.use_items = false;  // the shields and ultimates are the player's
  pilot->set_role(pilot::Role::Attract);
  active_ = true;
  ending_ = false;
  w.time().time_scale = 1.f;
  w.load_scene(kLevelScene);
  return true;
}

void AttractSession::end(World& w) {
  if (!active_ || ending_) return;
  ending_ = true;
  if (pilot::Autopilot* pilot = w.find_service<pilot::Autopilot>()) {
    pilot->set_role(pilot::Role::Off);
    pilot->policy = policy_;
  }
  if (GamePlayController* gc = GamePlayController::Instance.get(); gc && w.scene_name() == kLevelScene)
    gc->DeleteAllChild();
  w.time().time_scale = 1.f;
  w.load_scene(kMenuScene);
}

void AttractSession::settle(World& w) {
  if (!active_ || !ending_) return;
  active_ = false;
  ending_ = false;
  w.service<Prefs>().end_scratch();
  w.service<DataFolder>() = folder_;
  // The demo's saves still queued end before the folder goes, and nothing of them is said or
  // written again.
  w.service<ListFiles>().forget_folder(scratch_);
  folders::remove_tree(scratch_);
  scratch_.clear();
  AudioDevice& sound = audio(w);
  sound.set_listener_volume(volume_);
  sound.set_listener_paused(paused_);
}

void install_attract(World& world) {
  world.service<FrameHooks>().before_frame.push_back([](World& w) {
    AttractSession* s = w.find_service<AttractSession>();
    if (!s || !s->active()) return;
    const std::string& scene = w.scene_name();
    if (scene == kMenuScene)
      s->settle(w);  // the menu came back (its builder settles first)
    else if (scene != kLevelScene)
      s->end(w);
  });
  world.service<RunReport>().add([](World& w, JsonObject& o) {
    const AttractSession* s = w.find_service<AttractSession>();
    JsonObject a;
    a.set("active", s && s->active());
    a.set("demos", s ? s->demos() : 0);
    a.set("wins", s ? s->wins() : 0);
    o.set("attract", a);
  });
}

void AttractMode::update() {
  World& w = world();
  const Input& in = w.service<Input>();
  const pilot::Autopilot* pilot = w.find_service<pilot::Autopilot>();
  // The x of -1 marks that no position was seen yet, so the first frame does not count as
  // movement.
  const bool moved = last_pointer_.x >= 0.f && in.mouse_position() != last_pointer_;
  last_pointer_ = in.mouse_position();
  if (!pilot || pilot->role() != pilot::Role::Off || anything_pressed(in) || moved) {
    idle = 0.f;
    return;
  }
  // Unscaled time keeps the count independent of the menu's time scale.
  idle += w.time().unscaled_delta_time;
  if (idle < AttractSession::kIdleSeconds) return;
  idle = 0.f;
  w.service<AttractSession>().begin(w);
}

void AttractOverlay::update() {
  World& w = world();
  AttractSession* s = w.find_service<AttractSession>();
  if (!s || !s->active()) return;
  const pilot::Autopilot* pilot = w.find_service<pilot::Autopilot>();
  if (!pilot || pilot->touched()) {
    s->end(w);
    return;
  }
  const GamePlayController* gc = GamePlayController::Instance.get();
  // isShowWin can stay set over many frames; won_ makes the win count once.
  if (gc && gc->isShowWin && !won_) {
    won_ = true;
    s->count_win();
  }
  if (gc && (gc->isShowWin || gc->isShowGameOver)) {
    result_ += w.time().unscaled_delta_time;
    if (result_ >= AttractSession::kResultSeconds) s->end(w);
  }
}

}  // namespace sd
