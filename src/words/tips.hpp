// The first-minute tips: one row a tip, with the name the run report lists it by and the
// preference key that remembers it was seen. The tips component (frontend/tips.hpp), the
// settings panel's reset and the report all read this table.
#pragma once

#include <array>
#include <string_view>

#include "words/pref_keys.hpp"

namespace sd::tips {

enum class Tip {
  Drag,      // a hand tracing a path: drag anywhere to move, until the ship has moved
  Ready,     // READY before the first wave
  Shield,    // the shield button, the first time a level starts with a shield to use
  Ultimate,  // the ultimate button, likewise
  Stars,     // on the first result popup: what the stars need
};

struct TipRow {
  Tip tip;
  std::string_view name;  // as the run report's `tips_shown` lists it
  keys::PrefKey seen;
};

inline constexpr std::array<TipRow, 5> kTips{{{Tip::Drag, "drag", keys::TipDragSeen},
                                              {Tip::Ready, "ready", keys::TipReadySeen},
                                              {Tip::Shield, "shield", keys::TipShieldSeen},
                                              {Tip::Ultimate, "ultimate", keys::TipUltimateSeen},
                                              {Tip::Stars, "stars", keys::TipStarsSeen}}};

// The table is in the order of Tip, so a tip's row is at its number.
inline constexpr const TipRow& row_of(Tip tip) { return kTips[static_cast<std::size_t>(tip)]; }
static_assert(row_of(Tip::Stars).tip == Tip::Stars && row_of(Tip::Drag).tip == Tip::Drag, "rows in the order of Tip");

}  // namespace sd::tips
