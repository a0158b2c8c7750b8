#include "frontend/hud.hpp"

#include <string>

#include "platform/ui/ui.hpp"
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

}  // namespace sd
