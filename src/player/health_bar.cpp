#include "player/health_bar.hpp"

namespace sd {
Ref<healthBar> healthBar::Instance;

void healthBar::ShowDiem() {}
}
