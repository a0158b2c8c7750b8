// The shop's offers, one row each. Every reader of an offer takes it from here: the shop's cards
// and what a purchase does (frontend/shop), the shop panel and the map's bottom bar
// (content/map_scene), the level's item buttons (content/level_hud), the autopilot's buying rule
// (pilot/autopilot), the campaign report's words for that rule (launch/balance) and the run
// report's `items` (content/content). A new offer is a new row, and its icon in the interface art
// when none fits; what it does in play is the code that reads its key there.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "words/pref_keys.hpp"

namespace sd::offers {

// How the level spends an offer: through one of the HUD's item buttons, or by reading its key
// (the power upgrade is read by every shot).
enum class InPlay : std::uint8_t { ReadsKey, ShieldButton, UltimateButton };

// How the autopilot's buying rule treats an offer: kept in stock (up to the pilot's shop_reserve
// first, later up to its shop_cap, the one owned fewer of first), bought up to its limit once the
// stock holds the reserve, or never bought.
enum class PilotBuys : std::uint8_t { Stock, Upgrade, Never };

// NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding): the fields go in the order a row reads; three rows
struct Offer {
  std::int32_t type;  // the ItemBonus::TypeItem value of its card
  keys::PrefKey key;  // the count owned
  std::int32_t price;
  std::int32_t most;      // a purchase never raises the count past it
  bool shows_most;        // the count reads "n/most", and the price "MAX" (the button off) at the most
  const char* card;       // the card's entity on the shop panel
  const char* buy;        // the card's buy button
  const char* operation;  // the ItemBonus operation the buy button calls
  const char* icon;
  const char* plate;  // the sprite behind the icon
  const char* title;
  const char* blurb;
  const char* count_word;   // the caption before the count on the card
  const char* noun;         // what the buying rule's text calls it
  const char* report_name;  // its count under the run report's `items`; null: not listed
  InPlay in_play;
  const char* hud_button;  // the HUD's item button for it; null: none
  PilotBuys pilot;
};

inline constexpr std::int32_t kPrice = 1000;  // every offer's
inline constexpr std::int32_t kMaxPower = 40;

inline constexpr Offer kOffers[] = {
    {1, keys::Itemprotect, kPrice, INT_MAX, false, "OfferShield", "BuyShield", "ItemProtectClick", "icon_shield",
     "button_cyan_small", "SHIELD", "5 s untouchable", "OWNED", "shields", "protect", InPlay::ShieldButton, "Protect",
     PilotBuys::Stock},
    {0, keys::Itemulti, kPrice, INT_MAX, false, "OfferUltimate", "BuyUltimate", "ItemUltiClick", "icon_ultimate",
     "button_amber_small", "ULTIMATE", "Clears the screen", "OWNED", "ultimates", "ulti", InPlay::UltimateButton,
     "Ultimate", PilotBuys::Stock},
    {2, keys::ScoreDan, kPrice, kMaxPower, true, "OfferPower", "BuyPower", "ItemPowerClick", "icon_power",
     "button_magenta_small", "POWER", "+1 shot damage", "LEVEL", "power", nullptr, InPlay::ReadsKey, nullptr,
     PilotBuys::Upgrade},
};
inline constexpr std::size_t kCount = std::size(kOffers);

// The row of a card's type; null when no row has it.
inline const Offer* of_type(std::int32_t type) {
  for (const Offer& o : kOffers)
    if (o.type == type) return &o;
  return nullptr;
}

}  // namespace sd::offers
