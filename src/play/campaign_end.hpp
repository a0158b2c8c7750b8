// Whether the campaign's ending is waiting: set in the frame the last level is won, taken (and
// cleared) by the level map that opens after it, so each win of the last level shows the ending
// once. It lives as long as the world and is never saved.
#pragma once

#include "platform/core/world.hpp"

namespace sd {

class CampaignEnding : public Service {
public:
  bool due = false;
  // True once, after a win of the last level.
  bool take() {
    const bool was = due;
    due = false;
    return was;
  }
};

}  // namespace sd
