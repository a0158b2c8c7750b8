#include "player/player.hpp"

namespace sd {
Ref<PlayerCs> PlayerCs::Ins;
}
