#include "frontend/ending.hpp"

#include <algorithm>
#include <string>

#include "frontend/level_map.hpp"
#include "platform/storage/prefs.hpp"
#include "services/sound.hpp"
#include "words/pref_keys.hpp"

namespace sd {

namespace {

constexpr int kLevels = 60;

void write(const Ref<ui::Text>& label, const std::string& text) {
  if (ui::Text* t = label.get()) t->text = text;
}

}  // namespace

EndingRoll::EndingRoll() {
  operation<&EndingRoll::Play>("Play");
  operation<&EndingRoll::Close>("Close");
}

void EndingRoll::show_totals() {
  const Prefs& prefs = world().service<Prefs>();
  int won = 0;
  if (const LevelController* lc = LevelController::Instance.get()) {
    const std::size_t n = std::min<std::size_t>(kLevels, lc->LevelsInfor.size());
    for (std::size_t i = 0; i < n; ++i) won += std::clamp(lc->LevelsInfor[i].NumStar, 0, 3);
  }
  // Each level's last winning score, summed without overflow (stored values are outside input).
  long long total = 0;
  for (int level = 1; level <= kLevels; ++level)
    total += std::max(0, prefs.get_int(keys::ScoreLevel(level), keys::kScoreLevelFallback));
  write(stars, std::to_string(won) + " / " + std::to_string(kLevels * 3));
  write(coins, std::to_string(keys::read(prefs, keys::Money)));
  write(score, std::to_string(total));
}

void EndingRoll::Play() {
  Entity* credit_column = credits.get();
  if (credit_column && !home_read_) {
    credits_home_ = credit_column->transform().local_position();
    home_read_ = true;
  }
  if (credit_column) credit_column->transform().set_local_position(credits_home_);
  for (const Ref<Entity>& p : parts)
    if (Entity* e = p.get()) e->set_active(false);
  // The totals are read in its first frame, once the map has read its records.
  totals_due_ = true;
  t_ = 0.f;
  ++plays_;
  if (Entity* e = screen.get()) e->set_active(true);
}

void EndingRoll::Close() {
  Entity* e = screen.get();
  if (!e || !e->active()) return;
  if (ManagerSound* sound = ManagerSound::Ins.get()) sound->PlaySoundButton();
  e->set_active(false);
}

void EndingRoll::update() {
  if (!playing()) return;
  if (totals_due_) {
    totals_due_ = false;
    show_totals();
  }
  t_ += world().time().unscaled_delta_time;
  // The parts come in one a beat, the first at once.
  for (std::size_t i = 0; i < parts.size(); ++i) {
    Entity* e = parts[i].get();
    if (e && !e->active() && t_ >= kBeat * static_cast<float>(i)) {
      e->set_active(true);
      e->transform().set_local_scale({0.8f, 0.8f, 1.f});
      world().tweens().scale(e->transform(), {1.f, 1.f, 1.f}, 0.3f).ease(Ease::OutBack);
    }
  }
  Entity* credit_column = credits.get();
  const float since = t_ - kBeat * static_cast<float>(parts.size());
  if (credit_column && since > 0.f) {
    Vec3 at = credits_home_;
    at.y += std::min(kCreditsRise, since * kCreditsSpeed);
    credit_column->transform().set_local_position(at);
  }
}

}  // namespace sd
