#include "frontend/level_map.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "frontend/toast.hpp"
#include "platform/input/input.hpp"
#include "platform/storage/prefs.hpp"
#include "platform/ui/navigation.hpp"
#include "services/read_write_file.hpp"
#include "services/sound.hpp"
#include "words/pref_keys.hpp"
#include "words/scenes.hpp"

namespace sd {

namespace {

constexpr const char* kMarkerName = "planelv";
constexpr Vec2 kMarkerAbove{0.f, 80.f};

// Level 1 is always unlocked: a stored "MaxLevel" below 1 (hand-edited) counts as 1.
int max_level(World& w) { return std::max(1, keys::read(w.service<Prefs>(), keys::MaxLevel)); }

void show(const Ref<Entity>& e, bool shown) {
  if (Entity* p = e.get()) p->set_active(shown);
}

// False without a button sound manager: the calling action ends there.
bool play_button_sound() {
  ManagerSound* sound = ManagerSound::Ins.get();
  if (!sound) return false;
  sound->PlaySoundButton();
  return true;
}

// The actions that start a level from the map.
void start_level(World& w, int level) {
  w.time().time_scale = 1.f;
  // Without a sound manager the action ends before a preference is written or a scene requested.
  if (!play_button_sound()) return;
  Prefs& prefs = w.service<Prefs>();
  prefs.set_int(keys::statusDan.name, 1);
  prefs.set_int(keys::levelgame.name, level);
  // A level chosen on the map is that level, even when the map was reached from an endless
  // game (its pause and loss popups lead here with "EL" still 1).
  prefs.set_int(keys::EL.name, 0);
  w.load_scene(kLevelScene);
}

// Vertical extent of an element in view pixels (y down): top and bottom.
bool pixel_span(const ui::LayoutBox& rt, float& top, float& bottom) {
  const ui::Rect r = rt.pixel_box();
  top = r.min.y;
  bottom = r.max.y;
  return bottom > top;
}

}  // namespace

// Accepts a whole decimal number with optional space around it and one leading plus: " +12 " gives
// 12. Empty text, "12a" and a value too large for int return false and leave `out` untouched.
bool read_level_number(std::string_view text, int& out) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  // from_chars does not accept a leading plus, so it is taken off first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  out = value;
  return true;
}

// --- LevelController -------------------------------------------------------------------------------

LevelController::LevelController() {
  operation<&LevelController::SaveLevelInfor>("SaveLevelInfor");
  operation<&LevelController::SetLevelView>("SetLevelView");
  operation<&LevelController::UpdateLevel>("UpdateLevel");
}

void LevelController::on_create() {
  Instance = this;
  if (const int stored = keys::read(world().service<Prefs>(), keys::MaxLevel); stored < 1)
    std::fprintf(stderr, "stardrift: note: MaxLevel is %d, below 1: the map counts it as 1 (level 1 unlocked)\n",
                 stored);
  Transform* container = Container.get();
  if (!container) {
    container = &transform();
    Container = container;
  }
  ReadFromSaved();
  Levels.clear();

  if (!HaveGroup) {
    const std::size_t n = container->child_count();
    auto button = [&](std::size_t i) -> Transform& { return *container->child(i); };
    if (!read_) {
      LevelsInfor.clear();
      for (std::size_t i = 0; i < n; ++i) {
        LevelsInfor.emplace_back();
        AddLstItemLv(static_cast<int>(i), button(i));
      }
      SaveLevelInfor();
    } else if (LevelsInfor.size() < n) {
      const std::size_t had = LevelsInfor.size();
      for (std::size_t i = had; i < n; ++i) {
        LevelsInfor.emplace_back();
        AddLstItemLv(static_cast<int>(i), button(i));
      }
      SaveLevelInfor();
      // The map opens again and sets every button up from the complete list, once the file
      // really holds it. When the save failed the file is still short, and reloading would
      // find it so for ever: the buttons are then set up from the list in memory instead.
      const std::optional<LevelList> saved = ReadWriteFile::ReadList(kListFile);
      const auto& unsaved = world().service<ListFiles>().unsaved;  // known once ReadList has read
      const bool on_disk = !unsaved || unsaved->path != ReadWriteFile::PathOf(kListFile);
      if (saved && saved->size() >= n && on_disk) {
        world().load_scene(kMapBuildIndex);
      } else {
        Levels.clear();
        for (std::size_t i = 0; i < n; ++i) AddLstItemLv(static_cast<int>(i), button(i));
      }
    } else {
      for (std::size_t i = 0; i < n; ++i) AddLstItemLv(static_cast<int>(i), button(i));
    }
    return;
  }

  // Groups of buttons: levels count on over the groups, in child order.
  const bool fresh = !read_;
  if (fresh) LevelsInfor.clear();
  int i = 0;
  for (Transform* group : std::vector<Transform*>(container->children())) {
    for (Transform* b : std::vector<Transform*>(group->children())) {
      if (fresh) {
        LevelsInfor.emplace_back();
      } else if (static_cast<std::size_t>(i) >= LevelsInfor.size()) {
        return;  // a short list is not extended in this arrangement
      }
      AddLstItemLv(i, *b);
      ++i;
    }
  }
  if (fresh) SaveLevelInfor();
}

void LevelController::update() {
  if (world().service<Input>().key_down(Key::S)) SaveLevelInfor();
}

void LevelController::ReadFromSaved() {
  std::optional<LevelList> list = ReadWriteFile::ReadList(kListFile);
  // Remembers whether a list was read at all, which an empty LevelsInfor alone could not tell.
  read_ = list.has_value();
  LevelsInfor = list ? std::move(*list) : LevelList{};
}

void LevelController::SaveLevelInfor() { ReadWriteFile::SaveList(LevelsInfor, kListFile); }

// Fills one button from record i and adds it to Levels. The index counts from 0 and the shown
// number from 1, so record 0 becomes "Level 1". A button without an ItemLevelCs, or without a
// record, is left as it is.
void LevelController::AddLstItemLv(int i, Transform& trans) {
  index = i;
  ItemLevelCs* item = trans.entity().get<ItemLevelCs>();
  if (!item || i < 0 || static_cast<std::size_t>(i) >= LevelsInfor.size()) return;
  const int stars = LevelsInfor[static_cast<std::size_t>(i)].NumStar;
  // A negative star count marks a locked level, whose stars are hidden.
  if (stars < 0)
    item->LockAll();
  else
    item->SetStar(stars);
  trans.entity().name = "Level " + std::to_string(i + 1);
  if (ui::Text* t = item->Content.get()) t->text = std::to_string(i + 1);
  Levels.emplace_back(item);
}

// Numbers the buttons from 1 in child order, renames them to that number and paints each against
// MaxLevel. The star records play no part here.
void LevelController::SetLevelView() {
  const int m = max_level(world());
  int level = 1;
  auto visit = [&](Transform* t) {
    Entity& e = t->entity();
    e.name = std::to_string(level);
    paint(e, level, m);
    ++level;
  };
  if (!HaveGroup) {
    // Walks a copy of the child list, so the loop does not depend on the live one.
    for (Transform* t : std::vector<Transform*>(transform().children())) visit(t);
    return;
  }
  // In the grouped arrangement the buttons are the groups' children.
  Transform* container = Container.get() ? Container.get() : &transform();
  for (Transform* group : std::vector<Transform*>(container->children()))
    for (Transform* t : std::vector<Transform*>(group->children())) visit(t);
}

void LevelController::paint(Entity& button, int level, int m) {
  const bool locked = level > m;
  const bool boss = is_boss_image(level);
  ui::Image* image = button.get<ui::Image>();
  // The first match wins: locked, then boss, then current, then open. A boss level that is also
  // the current one therefore shows the boss sprite, and below it gets the boss ring.
  if (image) image->sprite = locked ? lvlock : boss ? lvboss : level == m ? lvcurrent : Lvopen;
  ShowLine(button.transform(), locked);
  // The keyboard's and controller's focus starts on the level to play.
  ui::NavigationHint* hint = button.get<ui::NavigationHint>();
  // Only the current level gains a hint, but one that exists already is updated too, so painting
  // again after MaxLevel has moved clears the old preference.
  if (!hint && level == m) hint = &button.add<ui::NavigationHint>();
  if (hint) hint->preferred = level == m;
  if (ItemLevelCs* item = button.get<ItemLevelCs>()) {
    if (ui::Image* ring = item->Rotate.get()) {
      const bool shown = !locked && (boss || level == m);
      if (shown) ring->sprite = boss ? RotateBoss : RotateCur;
      ring->entity().set_active(shown);
    }
  }
  // Comes after the sprite is chosen, since the size is taken from it.
  if (image) image->set_native_size();
}

void LevelController::ShowLine(Transform& item, bool IsLock) {
  ItemLevelCs* it = item.entity().get<ItemLevelCs>();
  if (!it) return;
  for (const Ref<ui::Image>& piece : it->Line)
    if (ui::Image* img = piece.get()) img->sprite = IsLock ? LineLock : LineUnLock;
}

void LevelController::UpdateLevel() {
  // Stops at the shorter of the two lists, as they can differ in length.
  for (std::size_t i = 0; i < Levels.size() && i < LevelsInfor.size(); ++i)
    if (ItemLevelCs* item = Levels[i].get()) item->SetStar(LevelsInfor[i].NumStar);
  SaveLevelInfor();
}

void LevelController::UpdateOneLevel(int i) {
  if (i < 0 || static_cast<std::size_t>(i) >= Levels.size() || static_cast<std::size_t>(i) >= LevelsInfor.size())
    return;
  if (ItemLevelCs* item = Levels[static_cast<std::size_t>(i)].get())
    item->SetStar(LevelsInfor[static_cast<std::size_t>(i)].NumStar);
  SaveLevelInfor();
}

// --- ItemLevelCs -----------------------------------------------------------------------------------

ItemLevelCs::ItemLevelCs() {
  operation<&ItemLevelCs::itemlevelclick>("itemlevelclick");
  operation<&ItemLevelCs::SetTextLevel>("SetTextLevel");
}

void ItemLevelCs::start() {
  if (ui::Button* b = entity().get<ui::Button>()) {
    b->on_click.add_listener([self = Ref<ItemLevelCs>(this)] {
      if (ItemLevelCs* item = self.get()) item->itemlevelclick();
    });
  }
  // Read as the map opens, for what reading does (a damaged file is set aside); no record is used,
  // so none is copied.
  ReadWriteFile::ReadList(LevelController::kListFile, 0);
  SetTextLevel();
}

void ItemLevelCs::shake_step() {
  if (shake_left_ <= 0.f) return;
  shake_left_ -= world().time().unscaled_delta_time;
  Vec3 at = shake_home_;
  if (shake_left_ > 0.f) {
    const float done = 1.f - shake_left_ / kShakeTime;
    at.x += kShakeWidth * (1.f - done) * std::sin(done * 6.f * 3.14159265f);
  } else {
    shake_left_ = 0.f;
  }
  transform().set_local_position(at);
}

void ItemLevelCs::update() {
  shake_step();
  const ui::Text* label = Content.get();
  int level = 0;
  if (!label || !read_level_number(label->text, level)) return;
  index = level;
  MaxLevel = max_level(world());
  if (level != MaxLevel) return;
  Entity* marker = world().find(kMarkerName);
  if (!marker) return;
  if (marker->parent() != &entity()) marker->transform().set_parent(&transform(), false);
  if (ui::LayoutBox* rt = marker->get<ui::LayoutBox>()) {
    if (rt->anchored_position() != kMarkerAbove) rt->set_anchored_position(kMarkerAbove);
  } else {
    const Vec3 p = marker->transform().local_position();
    marker->transform().set_local_position({kMarkerAbove.x, kMarkerAbove.y, p.z});
  }
}

void ItemLevelCs::SetStar(int numStar) {
  // The star sprites belong to the controller, so without one nothing is changed.
  const LevelController* lc = LevelController::Instance.get();
  if (!lc) return;
  const int on = std::clamp(numStar, 0, 3);  // a record can hold no more than three
  for (std::size_t k = 0; k < Stars.size() && k < 3; ++k) {
    ui::Image* star = Stars[k].get();
    if (!star) continue;
    // With 2 stars, slots 0 and 1 get StarOn and slot 2 gets StarOff.
    star->sprite = static_cast<int>(k) < on ? lc->StarOn : lc->StarOff;
    star->entity().set_active(true);
  }
}

void ItemLevelCs::LockAll() {
  for (const Ref<ui::Image>& s : Stars)
    if (ui::Image* star = s.get()) star->entity().set_active(false);
}

void ItemLevelCs::itemlevelclick() {
  const int m = max_level(world());
  int level = 0;
  const ui::Text* label = Content.get();
  if (!label || !read_level_number(label->text, level)) return;
  if (m < level) {  // locked: a knock, a shake and a word on what opens it; nothing else
    if (ManagerSound* sound = ManagerSound::Ins.get()) sound->PlaySound(Sounds::LockedLevel);
    if (shake_left_ <= 0.f) shake_home_ = transform().local_position();
    shake_left_ = kShakeTime;
    Toast::say(world(), "Win level " + std::to_string(level - 1) + " to open level " + std::to_string(level));
    return;
  }
  start_level(world(), level);
}

void ItemLevelCs::SetTextLevel() {
  const ui::Text* label = Content.get();
  int level = 0;
  if (!label || !read_level_number(label->text, level)) return;
  index = level;
  MaxLevel = max_level(world());
  // A locked level hides only its text, while an unlocked one picked by hides_label loses the box
  // as well. Hiding does not disturb the number, which is still read from Content.
  if (MaxLevel < level) {
    show(text, false);
  } else if (hides_label(level)) {
    show(text, false);
    show(box, false);
  }
}

// --- ScrollLevel, MapLevel, FocusCurrentLevel ------------------------------------------------------

ScrollLevel::ScrollLevel() { operation<static_cast<void (ScrollLevel::*)()>(&ScrollLevel::ScrollBG)>("ScrollBG"); }

void ScrollLevel::ScrollBG(const ui::ScrollView& scroll) {
  const Vec2 now = scroll.normalized_position();
  delta = {0.f, now.y - _oldPos.y};
  ui::Image* img = IMG.get();
  if (!img || !img->material) return;
  img->material->texture_offset += delta;
  _oldPos = now;
}

void ScrollLevel::ScrollBG() {
  if (const ui::ScrollView* s = Scroll.get()) ScrollBG(*s);
}

MapLevel::MapLevel() { operation<&MapLevel::Back>("Back"); }

void MapLevel::Back() { world().load_scene(kMenuScene); }

void FocusCurrentLevel::start() {
  LevelController* lc = LevelController::Instance.get();
  ui::ScrollView* view = scroll.get();
  if (!lc || !view) return;
  const int m = max_level(world());
  // The current level's button, or the last one once every level is won.
  const ui::LayoutBox* target = nullptr;
  int best = 0;
  for (const Ref<ItemLevelCs>& ref : lc->Levels) {
    const ItemLevelCs* item = ref.get();
    int level = 0;
    if (!item || !item->Content || !read_level_number(item->Content->text, level)) continue;
    if (level <= m && level > best) {
      best = level;
      target = item->entity().get<ui::LayoutBox>();
    }
  }
  const ui::LayoutBox* content = view->content.get();
  const ui::LayoutBox* viewport = view->viewport_rect();
  if (!target || !content || !viewport) return;
  float c_top, c_bottom, v_top, v_bottom, b_top, b_bottom;
  if (!pixel_span(*content, c_top, c_bottom) || !pixel_span(*viewport, v_top, v_bottom) ||
      !pixel_span(*target, b_top, b_bottom))
    return;
  const float hidden = (c_bottom - c_top) - (v_bottom - v_top);
  if (hidden <= 0.f) return;
  const float from_bottom = c_bottom - (b_top + b_bottom) * 0.5f;
  const float v = (from_bottom - (v_bottom - v_top) * 0.5f) / hidden;
  view->set_vertical_normalized_position(v);
  view->on_value_changed.emit(view->normalized_position());
}

// --- The simpler pair ------------------------------------------------------------------------------

void LevelControler::start() {
  Prefs& prefs = world().service<Prefs>();
  for (Transform* t : std::vector<Transform*>(transform().children())) {
    Entity& e = t->entity();
    const std::string number = std::to_string(index);
    e.name = number;
    // The label is the fifth child; a button with no text there still gets its name and sprite.
    if (Entity* label = e.child(4))
      if (ui::Text* txt = label->get<ui::Text>()) txt->text = number;
    if (ui::Image* img = e.get<ui::Image>()) {
      if (keys::read(prefs, keys::MaxLevel) < index) {
        img->sprite = lvLock;
        // An unlocked level equal to the stored levelgame takes neither branch and keeps its
        // authored sprite.
        img->set_native_size();
      } else if (index != keys::read(prefs, keys::levelgame)) {
        img->sprite = (index == 5 || index == 10) ? lvBoss : lvOn;
        img->set_native_size();
      }
    }
    ++index;
  }
}

levelitem::levelitem() { operation<&levelitem::itemlevelclick>("itemlevelclick"); }

void levelitem::start() {
  if (ui::Button* b = entity().get<ui::Button>()) {
    b->on_click.add_listener([self = Ref<levelitem>(this)] {
      if (levelitem* item = self.get()) item->itemlevelclick();
    });
  }
  Prefs& prefs = world().service<Prefs>();
  MaxLevel = keys::read(prefs, keys::MaxLevelAtWin);
  const int g = keys::read(prefs, keys::levelgame);
  if (MaxLevel < g) return;
  const int b = prefs.get_int(keys::ScoreLevel(g), keys::kScoreLevelFallback);
  if (b >= 1000) {
    show(star3, true);
  } else if (b >= 300 && b < 500) {
    show(star2, true);
    show(star1, false);
  } else if (b >= 100 && b < 300) {
    show(star1, true);
    show(star2, false);
  }
}

void levelitem::itemlevelclick() {
  const int m = max_level(world());
  int level = 0;
  // The level comes from the entity's name, which LevelControler::start sets to a plain number; a
  // name that is not a number makes the click do nothing.
  if (!read_level_number(entity().name, level)) return;
  if (m < level) return;
  start_level(world(), level);
}

}  // namespace sd
