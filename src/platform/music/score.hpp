// A song file read into its parts (the format is in music.hpp): the instruments and drums as
// synthesiser settings, and every note of the arrangement on the step grid. compile_song renders
// the sounds from here; nothing outside platform/music sees these types.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/music/music.hpp"
#include "platform/synth/synth.hpp"

namespace sd::music {

struct Layer {
  synth::Wave wave = synth::Wave::Sine;
  float semitones = 12.f;
  float gain = 0.5f;  // of the instrument's own voice
};

struct Instrument {
  std::string name;
  synth::Wave wave = synth::Wave::Square;
  float gain = 0.3f;
  int octave = 0;
  float duty = 0.5f;
  synth::Envelope envelope{0.005f, 0.1f, 0.7f, 0.08f, 1.5f};
  float cutoff_from = 0.f;  // Hz; 0: open
  float cutoff_to = 0.f;
  float highpass = 0.f;  // Hz; 0: none
  float vibrato_hz = 0.f;
  float vibrato_depth = 0.f;  // semitones
  float detune_cents = 0.f;
  std::vector<Layer> layers;
  float echo_steps = 0.f;
  float echo_feedback = 0.f;
  float pan = 0.f;
};

struct Drum {
  std::string name;
  float tone_from = 0.f;  // Hz; 0: no sine
  float tone_to = 0.f;
  float tone_gain = 0.8f;
  float tone_decay = 0.2f;
  float noise_gain = 0.f;
  float noise_decay = 0.05f;
  float noise_cutoff_from = 0.f;
  float noise_cutoff_to = 0.f;
  float noise_rate = 0.f;
  float highpass = 0.f;
  float curve = 2.f;
  float gain = 1.f;
  float pan = 0.f;
};

// One note of the song: `steps` long from `step` (counted from the song's start). A drum hit
// has steps 0 and pitch 0.
struct ScoreNote {
  long step = 0;
  int steps = 0;
  bool drum = false;
  int source = 0;  // index into Score::instruments or Score::drums
  int pitch = 0;   // MIDI number: 60 is C4, 69 is A4
  float gain = 1.f;
};

struct Score {
  SongShape shape;
  float volume = 1.f;
  std::vector<Instrument> instruments;
  std::vector<Drum> drums;
  std::vector<ScoreNote> notes;
};

// The most notes a song may hold, its echoes included.
inline constexpr std::size_t kMostNotes = 200000;

struct ScoreReading {
  Score score;
  std::vector<std::string> errors;  // "FILE line N: reason"
};

// Reads the text; `file` names it in the errors.
ScoreReading read_score(std::string_view text, const std::string& file);

// A note word's MIDI number ("C#4" → 61), or -1 when the word is not a note.
int note_number(std::string_view word);

}  // namespace sd::music
