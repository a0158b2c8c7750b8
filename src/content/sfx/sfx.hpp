// The game's sound effects, synthesised at start-up.
//
// kSoundNames lists the Sounds names in enumeration order (Danplayer, Danenemy, enemydie,
// playerdie, Ready, star, button, ulti, eat, Win, then the boss warning, the shop's sale and
// refusal and the locked level's knock); synthesise_sound makes one as 44.1 kHz mono PCM,
// build_sounds all of them. Sounds are made when a scene first needs them; `make bench` times
// building all art and all sounds. voice_limit_of says how many voices of each may sound at once.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/formats/image.hpp"

namespace sd::content {

// In the order of the `Sounds` enumeration: a name's index is its value.
inline constexpr std::array<std::string_view, 14> kSoundNames = {
    "Danplayer", "Danenemy", "enemydie", "playerdie",   "Ready",  "star",    "button",
    "ulti",      "eat",      "Win",      "BossWarning", "Bought", "Refused", "LockedLevel"};

// The effect of that name; an empty Pcm for a name that is not one of them.
Pcm synthesise_sound(std::string_view name);

struct NamedSound {
  std::string name;
  Pcm pcm;
};
// All of them, in enumeration order.
std::vector<NamedSound> build_sounds();

// How many voices of the effect of that name may sound at once (AudioClip::voice_limit): one
// for the long calls that mean one event (a death, the level's start, the boss warning), a few
// for the short ones that come in bursts; 0 (the mixer's own limit) for a name that is not one.
int voice_limit_of(std::string_view name);

}  // namespace sd::content
