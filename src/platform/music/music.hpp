// Music written as text and rendered by the synthesiser: a song file names its tempo, its
// instruments and drums, patterns of notes or hits, and an arrangement that lays the patterns
// out bar by bar. compile_song renders each distinct note once (an instrument at a pitch for a
// length) and lists every note's start; the mixer plays the result as a Song (platform/audio).
//
// The song file (assets/music/NAME.song) is lines of `key = value` under [section] headers.
// A `#` at the start of a line or after a space begins a comment, so C#4 is a note. Names of
// instruments, drums, patterns and lanes are lower-case letters, digits and `_`.
//
//   [song]
//   tempo = 112        beats per minute (40 to 300)
//   beats = 4          beats in a bar (default 4)
//   steps = 4          steps in a beat (default 4: a step is a sixteenth note)
//   bars = 16          one pass, in bars; the arrangement may not run longer
//   loop = yes         yes: the song goes round and a pass is exactly `bars` long;
//                      no: a stinger, played once, its pass lasting until its last note has rung out
//   volume = 0.8       every note's gain (default 1)
//
//   [instrument lead]  a pitched voice of the synthesiser
//   wave = square      sine square saw triangle noise (required)
//   gain = 0.2         its level, of full scale (default 0.3)
//   octave = 1         octaves added to every note it plays (default 0)
//   duty = 0.25        the square's time high (default 0.5)
//   attack = 0.005     the envelope, in seconds: to full level, down to `sustain` (a level 0
//   decay = 0.1        to 1), and to silence once the note is let go, `curve` above 1 falling
//   sustain = 0.6      faster at first; with sustain 0 a note ends once it has decayed
//   release = 0.08     (unset: 0.005, 0.1, 0.7, 0.08 and 1.5)
//   curve = 1.5
//   cutoff = 4000 1200 a low-pass over each note, from one frequency to the other (Hz; one
//                      number: fixed); unset leaves the tone open
//   highpass = 200     a high-pass over each note (Hz; every note has one of at least 20 Hz,
//                      which takes out the offset of a square of uneven duty)
//   vibrato = 5.5 0.1  rate (Hz) and depth (semitones)
//   detune = 6         two voices, this many cents below and above the note
//   layer = triangle 12 0.3   another voice: wave, semitones above the note, gain of the first
//                      (may be given more than once)
//   echo = 3 0.3       repeats of each note, this many steps apart, each this fraction of the last,
//                      until under 0.03: more notes of the same sound, so they cost no memory (in
//                      a loop the echoes of the last notes sound at the start of the next pass)
//   pan = -0.2         -1 left to 1 right (default 0)
//
//   [drum kick]        a hit made of a falling sine and a burst of noise
//   tone = 150 45      the sine's pitch from and to (Hz); unset: no sine
//   tone_gain = 0.8
//   tone_decay = 0.25  seconds to silence
//   noise_gain = 0.2   unset or 0: no noise
//   noise_decay = 0.03
//   noise_cutoff = 6000 800   low-pass over the noise, from and to (Hz; one number: fixed)
//   noise_rate = 9000  new noise values per second (0: every sample; lower is grittier)
//   highpass = 6000    a high-pass over the whole hit (Hz)
//   curve = 2          how fast the hit falls at first (default 2)
//   gain = 1           the whole hit (default 1)
//   pan = 0
//
//   [pattern hook]     notes of one instrument ...
//   instrument = lead
//   notes = E5:2 G5:2 A5:4 | C6 - B5 . A5:2 G5:2 E5:6 .:2
//   notes = ...        (more lines carry on where the last ended)
//   repeat = 2         the pattern played this many times over (default 1)
//   gain = 0.9         its notes' gain (default 1)
//
//   [pattern pads]     ... or chord symbols for it ...
//   instrument = pad
//   chords = Am:16 | F:16 | C:8 G:8 | E7:16
//   lowest = G3        each chord tone at its lowest pitch at or above this note (default G3)
//   play = up          block (the tones held together, the default), root (the root alone),
//   step = 2           up, down or updown: an arpeggio of a note every `step` steps (default 1)
//   span = 2           over this many octaves (default 1)
//
//   [pattern beat]     ... or hits of the drums, one line per drum
//   kick  = x... x... x... x..o
//   snare = .... X... .... X...
//   hat   = x.x. x.x. x.x. xxxx
//
// Notes and chords are one word per step or per `:N` steps: a note (a letter A to G, # or b,
// an octave 0 to 8: C4 is middle C), notes sounding together joined by `+` (C4+E4+G4), a chord
// (a root and one of: nothing for major, m 7 m7 maj7 6 m6 sus2 sus4 dim aug add9 5), `.` a
// rest, `-` holding what sounds one more step. Drum lines are one character per step: x a hit,
// X an accent, o a soft hit, `.` a rest; spaces are ignored. A `|` may be written between steps
// only where a bar ends (it is checked). A pattern is a whole number of bars long. `play`,
// `step` and `span` apply to notes joined with `+` too.
//
//   [arrangement]      lanes, in any number: the patterns each plays, one after the other
//   lead  = .*4 hook hook2 hook hook3     a pattern takes its own length; `.` is a bar of rest;
//   bass  = walk*8                        `*N` repeats a word N times
//   drums = .*2 beat*7
//
// Every fault is an error naming the file (NAME.song), the line and what is known instead: an
// unknown section, key, note, chord, hit, instrument, drum or pattern, a number out of its range,
// a key given twice where once is allowed, a misplaced bar line, a pattern that is not whole bars
// or a lane longer than the song. So that no text can ask for hours of sound, a song is held to a
// pass of at most 10 minutes, notes held at most 30 s, 8 notes joined with `+`, 4 layers an
// instrument, 200,000 notes with their echoes and 600 s of rendered sound in all.
//
// Under synth::Track::LengthsOnly (headless runs) the sounds are listed but left empty; the notes
// and the song's length are the same as when they are rendered.
#pragma once

#if !defined(__wasi__)
#include <filesystem>
#endif
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/song.hpp"

namespace sd::music {

// The time grid of a song, as its [song] section gives it.
struct SongShape {
  double tempo = 120.0;  // beats per minute
  int beats_per_bar = 4;
  int steps_per_beat = 4;
  int bars = 1;
  bool loops = true;

  double step_seconds() const { return 60.0 / (tempo * steps_per_beat); }
  double bar_seconds() const { return step_seconds() * steps_per_beat * beats_per_bar; }
};

struct CompiledSong {
  Song song;
  SongShape shape;
  std::vector<std::string> errors;  // "NAME.song line N: reason", in the order of the text; none: compiled

  bool ok() const { return errors.empty(); }
};

// Reads a song file's text; `name` is the song's name (and its file is `name`.song in errors).
// With errors, `song` holds nothing.
CompiledSong compile_song(std::string_view text, const std::string& name);

// The song mixed down to mono, as a player hears it: each note's sound at its gain, starting on
// the sample nearest its time (pan is not applied). `seconds` of output at the song's rate; with
// `loop` the song starts again at each whole pass, and notes still sounding at the end of a pass
// ring on over the next. Full scale is 1.
std::vector<float> render_offline(const Song& song, double seconds, bool loop);

struct LoadedSong {
  std::shared_ptr<const Song> song;
  SongShape shape;
};

struct SongLibrary {
  std::vector<LoadedSong> songs;    // by name
  std::vector<std::string> errors;  // a folder that cannot be read, a file too large or that does not compile

  const LoadedSong* find(std::string_view name) const;
};

// The songs `names` (NAME.song in `folder`), compiled, in that order; a file that is missing,
// too large or does not compile is left out and said in `errors`. Plain file reads: the browser
// build, which has no directory listing, loads its songs so.
SongLibrary load_named_songs(const std::string& folder, const std::vector<std::string>& names);

#if !defined(__wasi__)
// Every NAME.song file directly in `folder`, compiled. A song that does not compile is left out
// and its errors kept.
SongLibrary load_songs(const std::filesystem::path& folder);
#endif

}  // namespace sd::music
