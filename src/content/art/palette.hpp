// The neon-on-deep-space palette every generated piece draws from.
#pragma once

#include "platform/raster/color.hpp"

namespace sd::art::palette {

using raster::Color;
using raster::hex;

inline constexpr Color kSpace = hex(0x050714);  // the deep background
inline constexpr Color kSpaceBlue = hex(0x0b1233);
inline constexpr Color kHullLight = hex(0x3a4670);  // metal, lit from above
inline constexpr Color kHullDark = hex(0x0d1024);
inline constexpr Color kWhite = hex(0xffffff);

// Accents are kept at full strength; callers fade them with with_alpha or lighten them with
// whiten.
inline constexpr Color kCyan = hex(0x29f0ff);
inline constexpr Color kBlue = hex(0x3d7bff);
inline constexpr Color kMagenta = hex(0xff3fd2);
inline constexpr Color kViolet = hex(0x9a5cff);
inline constexpr Color kLime = hex(0x7dff4f);
inline constexpr Color kGreen = hex(0x2dff9a);
inline constexpr Color kAmber = hex(0xffb52e);
inline constexpr Color kOrange = hex(0xff7a1f);
inline constexpr Color kRed = hex(0xff2e4d);
inline constexpr Color kGold = hex(0xffd84a);

}  // namespace sd::art::palette
