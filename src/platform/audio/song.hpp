// A piece of music as the mixer plays it: short sounds (each instrument's notes, rendered once)
// and the times at which they start. The mixer starts each note on its exact sample, so a song
// that loops has no seam: the notes near the end ring on over the first notes of the next pass.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace sd {

struct SongNote {
  double at = 0.0;          // seconds from the start of a pass, 0 <= at < Song::seconds
  std::uint32_t sound = 0;  // index into Song::sounds
  float gain = 1.f;         // 0 to 1
  float pan = 0.f;          // -1 left to 1 right
};

struct Song {
  std::string name;
  int rate = 44100;
  double seconds = 0.0;                           // one pass; a looping source starts again here
  std::vector<std::vector<std::int16_t>> sounds;  // mono, at `rate`
  std::vector<SongNote> notes;                    // in order of `at`

  // Output frames of one pass at `output_rate`.
  std::int64_t pass_frames(int output_rate) const {
    return seconds > 0.0 ? std::llround(seconds * static_cast<double>(output_rate)) : 0;
  }
};

}  // namespace sd
