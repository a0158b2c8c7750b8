// The game's ten sound effects, synthesised at start-up.
//
// kSoundNames lists the Sounds names in enumeration order (Danplayer, Danenemy, enemydie,
// playerdie, Ready, star, button, ulti, eat, Win); synthesise_sound makes one as 44.1 kHz mono
// PCM, build_sounds all ten. Sounds are made when a scene first needs them; `make bench` times
// building all art and all sounds.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/formats/image.hpp"

namespace sd::content {

// In the order of the `Sounds` enumeration: a name's index is its value.
inline constexpr std::array<std::string_view, 10> kSoundNames = {
    "Danplayer", "Danenemy", "enemydie", "playerdie", "Ready", "star", "button", "ulti", "eat", "Win"};

// The effect of that name; an empty Pcm for a name that is not one of them.
Pcm synthesise_sound(std::string_view name);

struct NamedSound {
  std::string name;
  Pcm pcm;
};
// All ten, in enumeration order.
std::vector<NamedSound> build_sounds();

}  // namespace sd::content
