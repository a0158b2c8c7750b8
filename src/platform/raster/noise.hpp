// Smooth value noise that repeats with a whole-number period, for clouds and surfaces that
// must tile.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

namespace sd::raster {

// Noise in [0, 1] on a lattice of unit cells; repeats every `period` cells along each axis
// (a period of 0 or less does not repeat on that axis).
float value_noise(glm::vec2 p, glm::ivec2 period, std::uint32_t seed);

// Sum of `octaves` layers of value noise, each twice the frequency and half the weight of the
// one before, scaled back to [0, 1]. The base period doubles with each octave, so the sum
// repeats with `period` too.
float fractal_noise(glm::vec2 p, glm::ivec2 period, int octaves, std::uint32_t seed);

// A repeatable hash of whole numbers to [0, 1).
float hash01(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0);

}  // namespace sd::raster
