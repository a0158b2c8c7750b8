#include "play/ship_link.hpp"

namespace sd {

Ref<ShipLink> ShipLink::Current;
Ref<HealthPanelLink> HealthPanelLink::Current;

}  // namespace sd
