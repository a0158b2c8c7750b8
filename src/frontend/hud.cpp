#include "frontend/hud.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ui/ui.hpp"
#include "play/gameplay_controller.hpp"
#include "play/spawn_enemy_path.hpp"

namespace sd {

void WaveCounter::update() {
  if (const SpawnEnemyPath* sp = SpawnEnemyPath::Ins.get()) {
    const int next = sp->_indexTurnEnemy;
    // A smaller index is a new script counted from 0: its waves sent so far are all new.
    total_ += next >= seen_ ? next - seen_ : next;
    seen_ = next;
  }
  if (written_ == total_) return;
  if (ui::Text* t = label.get()) {
    t->text = std::to_string(total_);
    written_ = total_;
  }
}

void WaveProgress::update() {
  const GamePlayController* gc = GamePlayController::Instance.get();
  const SpawnEnemyPath* sp = SpawnEnemyPath::Ins.get();
  const int waves = gc ? static_cast<int>(gc->listInt.size()) : 0;
  const int sent = sp ? sp->_indexTurnEnemy : 0;
  const int wave = waves > 0 ? std::clamp(sent, 1, waves) : 0;
  if (written_ && wave == wave_ && waves == waves_) return;
  wave_ = wave;
  waves_ = waves;
  ui::Text* t = label.get();
  if (!t) return;
  t->text.clear();
  if (waves > 0) {
    t->text += std::to_string(wave);
    t->text += '/';
    t->text += std::to_string(waves);
  }
  written_ = true;
}

void HealthNumber::update() {
  const GamePlayController* gc = GamePlayController::Instance.get();
  if (!gc) return;
  const float health = gc->cur_Health;
  // Far above any real health, so the cast below is always defined.
  const int shown = std::isfinite(health) ? static_cast<int>(std::ceil(std::clamp(health, 0.f, 1e6f))) : 0;
  if (shown == shown_) return;
  ui::Text* t = label.get();
  if (!t) return;
  t->text = std::to_string(shown);
  shown_ = shown;
}

}  // namespace sd
