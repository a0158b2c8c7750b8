// A faulty song file is refused with every fault named: the file, the line and what is known
// instead. Each case changes one line of a small song that compiles.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/music/music.hpp"

namespace sd::music {
namespace {

// Lines 1 to 15.
const std::string kGood =
    "[song]\n"
    "tempo = 120\n"
    "bars = 2\n"
    "[instrument lead]\n"
    "wave = square\n"
    "[drum kick]\n"
    "tone = 150 50\n"
    "[pattern a]\n"
    "instrument = lead\n"
    "notes = C4:16\n"
    "[pattern b]\n"
    "kick = x... x... x... x...\n"
    "[arrangement]\n"
    "lead = a a\n"
    "drums = b*2\n";

using Edit = std::pair<std::string, std::string>;  // a piece of the good song and what it becomes

std::string changed(const std::vector<Edit>& edits) {
  std::string text = kGood;
  for (const auto& [from, to] : edits) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) return "(no '" + from + "' in the good song)";
    text.replace(at, from.size(), to);
  }
  return text;
}
std::string changed(const std::string& from, const std::string& to) { return changed({{from, to}}); }

TEST(SongErrors, TheGoodSongCompiles) {
  const CompiledSong c = compile_song(kGood, "t");
  EXPECT_TRUE(c.ok()) << (c.errors.empty() ? "" : c.errors[0]);
  EXPECT_EQ(c.song.notes.size(), 2U + 8U);
}

struct FaultCase {
  std::string name;
  std::vector<Edit> edits;
  std::vector<std::string> errors;
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class SongFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SongFault, IsToldWithItsLine) {
  const FaultCase& f = GetParam();
  const CompiledSong c = compile_song(changed(f.edits), "t");
  EXPECT_EQ(c.errors, f.errors);
  EXPECT_TRUE(c.song.notes.empty());
  EXPECT_TRUE(c.song.sounds.empty());
}

const std::string kSections = "the known sections: [song] [instrument NAME] [drum NAME] [pattern NAME] [arrangement]";
const std::string kNoteForm =
    "a note is a letter A to G, then # or b for sharp or flat, then an octave 0 to 8 (C4 is middle C; C#4, Bb3)";

INSTANTIATE_TEST_SUITE_P(
    Faults, SongFault,
    ::testing::Values(
        FaultCase{"unknown_song_key",
                  {{"tempo = 120", "tempi = 120"}},
                  {"t.song line 1: [song] needs tempo = beats per minute",
                   "t.song line 2: unknown key 'tempi' in [song]; the known keys: tempo beats steps bars loop volume"}},
        FaultCase{"tempo_out_of_range",
                  {{"tempo = 120", "tempo = 500"}},
                  {"t.song line 2: tempo = 500 is outside 40 to 300"}},
        FaultCase{"tempo_not_a_number",
                  {{"tempo = 120", "tempo = fast"}},
                  {"t.song line 2: tempo = fast is outside 40 to 300"}},
        FaultCase{"bars_not_whole",
                  {{"bars = 2", "bars = 2.5"}},
                  {"t.song line 3: bars = 2.5 is outside 1 to 512 (a whole number)"}},
        FaultCase{"key_twice",
                  {{"bars = 2\n", "bars = 2\ntempo = 100\n"}},
                  {"t.song line 4: tempo is given twice (first on line 2)"}},
        FaultCase{"loop_word",
                  {{"bars = 2\n", "bars = 2\nloop = maybe\n"}},
                  {"t.song line 4: loop = maybe is not one of yes no"}},
        FaultCase{"unknown_section",
                  {{"[instrument lead]", "[instrumnet lead]"}},
                  {"t.song line 4: unknown section [instrumnet lead]; " + kSections,
                   "t.song line 9: unknown instrument 'lead'; the instruments: (none)"}},
        FaultCase{"section_without_name",
                  {{"[pattern b]", "[pattern]"}},
                  {"t.song line 11: [pattern] needs a name of lower-case letters, digits and _",
                   "t.song line 15: unknown pattern 'b'; the patterns: a"}},
        FaultCase{"section_twice",
                  {{"[pattern b]", "[pattern a]"}},
                  {"t.song line 11: [pattern a] again; it is on line 8",
                   "t.song line 15: unknown pattern 'b'; the patterns: a"}},
        FaultCase{"value_before_any_section",
                  {{"[song]\n", "tempo = 90\n[song]\n"}},
                  {"t.song line 1: a value before any section; " + kSections}},
        FaultCase{"no_song_section",
                  {{"[song]\ntempo = 120\nbars = 2\n", ""}},
                  {"t.song: no [song] section (tempo = beats per minute, bars = the length of one pass)"}},
        FaultCase{"unknown_wave",
                  {{"wave = square", "wave = squar"}},
                  {"t.song line 5: wave = squar is not one of sine square saw triangle noise"}},
        FaultCase{"unknown_instrument_key",
                  {{"wave = square\n", "wave = square\nvolume = 1\n"}},
                  {"t.song line 6: unknown key 'volume' in [instrument lead]; the known keys: wave gain octave duty "
                   "attack decay sustain release curve cutoff highpass vibrato detune layer echo pan"}},
        FaultCase{"layer_without_wave",
                  {{"wave = square\n", "wave = square\nlayer = 12 0.5\n"}},
                  {"t.song line 6: layer = 12 0.5 needs a wave (sine square saw triangle noise), semitones above the "
                   "note and a gain"}},
        FaultCase{"cutoff_three_numbers",
                  {{"wave = square\n", "wave = square\ncutoff = 100 200 300\n"}},
                  {"t.song line 6: cutoff = 100 200 300 needs 1 or 2 numbers"}},
        FaultCase{"silent_drum",
                  {{"tone = 150 50", "tone_gain = 0.5"}},
                  {"t.song line 6: [drum kick] makes no sound: give it tone = FROM TO or noise_gain"}},
        FaultCase{"drum_named_as_a_pattern_key",
                  {{"[drum kick]", "[drum gain]"}},
                  {"t.song line 6: [drum gain]: a drum may not be named as a key of a pattern (instrument notes chords "
                   "lowest play step span repeat gain)",
                   "t.song line 12: unknown key 'kick' in [pattern b]; the known keys: instrument notes chords lowest "
                   "play step span repeat gain; the drums: gain"}},
        FaultCase{"drum_with_an_instrument_name",
                  {{"[drum kick]", "[drum lead]"}},
                  {"t.song line 6: [drum lead] again; an instrument or drum of that name is on line 4",
                   "t.song line 12: unknown key 'kick' in [pattern b]; the known keys: instrument notes chords lowest "
                   "play step span repeat gain; the drums: (none)"}},
        FaultCase{
            "unknown_note", {{"notes = C4:16", "notes = H4:16"}}, {"t.song line 10: unknown note 'H4'; " + kNoteForm}},
        FaultCase{"note_without_octave",
                  {{"notes = C4:16", "notes = C:16"}},
                  {"t.song line 10: unknown note 'C'; " + kNoteForm}},
        FaultCase{"unknown_note_in_a_group",
                  {{"notes = C4:16", "notes = C4+E4+Q4:16"}},
                  {"t.song line 10: unknown note 'Q4'; " + kNoteForm}},
        FaultCase{"unknown_chord",
                  {{"notes = C4:16", "chords = Cmaj9:16"}},
                  {"t.song line 10: unknown chord 'Cmaj9'; a chord is a root A to G, # or b, then one of: (nothing: "
                   "major) m 7 m7 maj7 6 m6 sus2 sus4 dim aug add9 5"}},
        FaultCase{"bad_length",
                  {{"notes = C4:16", "notes = C4:x16"}},
                  {"t.song line 10: 'C4:x16': the length after ':' is a whole number of steps, 1 to 256 (a whole "
                   "number)"}},
        FaultCase{"not_whole_bars",
                  {{"notes = C4:16", "notes = C4:15"}},
                  {"t.song line 8: [pattern a] is 15 steps long, not a whole number of bars (a bar is 16 steps)"}},
        FaultCase{"bar_line_inside_a_bar",
                  {{"notes = C4:16", "notes = C4:8 | C4:8"}},
                  {"t.song line 10: a bar line '|' after 8 steps; a bar is 16 steps"}},
        FaultCase{"hold_after_a_rest",
                  {{"notes = C4:16", "notes = . - C4:14"}},
                  {"t.song line 10: '-' holds a note, but nothing sounds here"}},
        FaultCase{"note_too_high_for_the_octave",
                  {{"wave = square\n", "wave = square\noctave = 2\n"}, {"notes = C4:16", "notes = C8:16"}},
                  {"t.song line 11: C8 on lead (octave = 2) is outside C0 to C9"}},
        FaultCase{"unknown_instrument",
                  {{"instrument = lead", "instrument = leed"}},
                  {"t.song line 9: unknown instrument 'leed'; the instruments: lead"}},
        FaultCase{"notes_without_instrument",
                  {{"instrument = lead\n", ""}},
                  {"t.song line 8: [pattern a] needs instrument = NAME; the instruments: lead"}},
        FaultCase{"notes_and_chords",
                  {{"notes = C4:16\n", "notes = C4:16\nchords = Am:16\n"}},
                  {"t.song line 11: [pattern a] has notes or chords, not both"}},
        FaultCase{"notes_and_drums",
                  {{"notes = C4:16\n", "notes = C4:16\nkick = x...\n"}},
                  {"t.song line 8: [pattern a] has notes or chords, or drum lines, not both"}},
        FaultCase{"empty_pattern",
                  {{"notes = C4:16\n", "repeat = 2\n"}},
                  {"t.song line 8: [pattern a] has no notes, chords or drum lines"}},
        FaultCase{"unknown_play",
                  {{"notes = C4:16\n", "notes = C4:16\nplay = sideways\n"}},
                  {"t.song line 11: play = sideways is not one of block root up down updown"}},
        FaultCase{"lowest_not_a_note",
                  {{"notes = C4:16\n", "notes = C4:16\nlowest = low\n"}},
                  {"t.song line 11: lowest = low is not a note; " + kNoteForm}},
        FaultCase{"step_out_of_range",
                  {{"notes = C4:16\n", "notes = C4:16\nstep = 0\n"}},
                  {"t.song line 11: step = 0 is outside 1 to 64 (a whole number)"}},
        FaultCase{"unknown_drum",
                  {{"kick = x...", "kik = x..."}},
                  {"t.song line 12: unknown key 'kik' in [pattern b]; the known keys: instrument notes chords lowest "
                   "play step span repeat gain; the drums: kick"}},
        FaultCase{"unknown_hit",
                  {{"kick = x... x... x... x...", "kick = x... x..y x... x..."}},
                  {"t.song line 12: unknown hit 'y' for kick; a step is x (a hit), X (an accent), o (a soft hit) or . "
                   "(a rest)"}},
        FaultCase{"instrument_on_drum_lines",
                  {{"kick = x...", "instrument = lead\nkick = x..."}},
                  {"t.song line 12: instrument, lowest, play, step and span are for notes and chords; drum lines name "
                   "their drums"}},
        FaultCase{"unknown_pattern",
                  {{"lead = a a", "lead = a c"}},
                  {"t.song line 14: unknown pattern 'c'; the patterns: a b"}},
        FaultCase{"bad_count",
                  {{"drums = b*2", "drums = b*0"}},
                  {"t.song line 15: 'b*0': the count after '*' is 1 to 64 (a whole number)"}},
        FaultCase{"lane_longer_than_the_song",
                  {{"lead = a a", "lead = a a a"}},
                  {"t.song line 14: lane 'lead' is 3 bars long; the song is 2 (bars = 2)"}},
        FaultCase{"bad_lane_name",
                  {{"lead = a a", "Lead = a a"}},
                  {"t.song line 14: a lane's name is lower-case letters, digits and _, not 'Lead'"}},
        FaultCase{
            "pass_too_long", {{"bars = 2", "bars = 512"}}, {"t.song line 1: [song] is a pass of 1024 s; at most 600"}},
        FaultCase{"too_many_notes_together",
                  {{"notes = C4:16", "notes = C4+D4+E4+F4+G4+A4+B4+C5+D5:16"}},
                  {"t.song line 10: at most 8 notes sound together"}},
        FaultCase{"note_held_too_long",
                  {{"tempo = 120", "tempo = 40"},
                   {"bars = 2", "bars = 6"},
                   {"notes = C4:16", "notes = C4:96"},
                   {"lead = a a", "lead = a"}},
                  {"t.song line 10: a note held 36 s; at most 30"}},
        FaultCase{"pattern_longer_than_the_song",
                  {{"notes = C4:16", "notes = C4:16 C4:16 C4:16"}},
                  {"t.song line 10: [pattern a] is longer than the song"}},
        FaultCase{"repeat_longer_than_the_song",
                  {{"notes = C4:16", "notes = C4:16\nrepeat = 3"}},
                  {"t.song line 8: [pattern a] is longer than the song"}},
        FaultCase{"drums_longer_than_the_song",
                  {{"kick = x... x... x... x...", "kick = x... x... x... x... | x... x... x... x... | x"}},
                  {"t.song line 12: [pattern b] is longer than the song"}},
        FaultCase{"too_many_layers",
                  {{"wave = square\n",
                    "wave = square\nlayer = sine 12 0.5\nlayer = sine 12 0.5\nlayer = sine 12 "
                    "0.5\nlayer = sine 12 0.5\nlayer = sine 12 0.5\n"}},
                  {"t.song line 10: at most 4 layers"}},
        FaultCase{"nothing_placed",
                  {{"lead = a a\ndrums = b*2", "lead = .*2"}},
                  {"t.song line 13: [arrangement] places no notes"}},
        FaultCase{"no_arrangement",
                  {{"[arrangement]\nlead = a a\ndrums = b*2\n", ""}},
                  {"t.song: no [arrangement] section (lane = pattern pattern ...)"}}),
    [](const auto& info) { return info.param.name; });

TEST(SongErrors, DrumLinesOfDifferentLengthsAreNamed) {
  const std::string text = changed("kick = x... x... x... x...\n",
                                   "kick = x... x... x... x...\n"
                                   "snare = x... x... x...\n");
  const std::string with_snare = "[drum snare]\nnoise_gain = 0.2\n" + text;
  // The snare's section comes before [song]; sections may be in any order.
  const CompiledSong c = compile_song(with_snare, "t");
  ASSERT_EQ(c.errors.size(), 1U);
  EXPECT_EQ(c.errors[0], "t.song line 13: the drum lines of [pattern b] differ in length (steps: kick 16, snare 12)");
}

// No text of a few kilobytes may ask for more notes or sound than a song can hold.
TEST(SongErrors, ASongHoldsAtMost200000Notes) {
  // Nine drums hitting every step of a 96-step bar, 64 times over: 55,296 notes a pattern.
  std::string text = "[song]\ntempo = 300\nbeats = 12\nsteps = 8\nbars = 240\n";
  std::string lines;
  for (const std::string d : {"d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8", "d9"}) {
    text.append("[drum ").append(d).append("]\nnoise_gain = 0.1\nnoise_decay = 0.01\n");
    lines.append(d).append(" = ").append(96, 'x').append("\n");
  }
  text += "[pattern all]\n" + lines + "repeat = 64\n[arrangement]\ndrums = all*3\nmore = all\n";
  const CompiledSong c = compile_song(text, "many");
  ASSERT_EQ(c.errors.size(), 1U);
  EXPECT_EQ(c.errors[0], "many.song line 46: the arrangement places more than 200000 notes");
}

TEST(SongErrors, EchoesCountAmongTheNotes) {
  // 3,200 notes, each with 69 echoes (0.95^69 < 0.03).
  const std::string text =
      "[song]\ntempo = 120\nbars = 200\n[instrument i]\nwave = sine\necho = 1 0.95\n"
      "[pattern p]\ninstrument = i\nnotes = C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4 C4\nrepeat = 50\n"
      "[arrangement]\nlead = p*4\n";
  const CompiledSong c = compile_song(text, "echoes");
  ASSERT_EQ(c.errors.size(), 1U);
  EXPECT_EQ(c.errors[0], "echoes.song: 224000 notes with their echoes; at most 200000");
  EXPECT_TRUE(c.song.notes.empty());
}

TEST(SongErrors, ASongsSoundsLastAtMostTenMinutesInAll) {
  // Three pitches held for 1 to 20 steps of 1.5 s: 60 sounds of 945 s and their releases.
  std::string notes;
  for (int k = 1; k <= 20; ++k) notes += " C4+D4+E4:" + std::to_string(k);
  const std::string text =
      "[song]\ntempo = 40\nsteps = 1\nbars = 53\n[instrument i]\nwave = sine\n"
      "[pattern p]\ninstrument = i\nnotes =" +
      notes + " .:2\n[arrangement]\nlead = p\n";
  const CompiledSong c = compile_song(text, "long");
  ASSERT_EQ(c.errors.size(), 1U);
  EXPECT_EQ(c.errors[0], "long.song: its 60 sounds would last 949 s; at most 600");
  EXPECT_TRUE(c.song.sounds.empty());
}

TEST(SongErrors, EveryFaultOfAFileIsToldInTheOrderOfItsLines) {
  std::string text = changed("tempo = 120", "tempo = 1000");
  text = text.replace(text.find("wave = square"), 13, "wave = buzz");
  text = text.replace(text.find("lead = a a"), 10, "lead = a z");
  const CompiledSong c = compile_song(text, "many");
  ASSERT_EQ(c.errors.size(), 3U);
  EXPECT_EQ(c.errors[0].rfind("many.song line 2: ", 0), 0U) << c.errors[0];
  EXPECT_EQ(c.errors[1].rfind("many.song line 5: ", 0), 0U) << c.errors[1];
  EXPECT_EQ(c.errors[2].rfind("many.song line 14: ", 0), 0U) << c.errors[2];
}

TEST(SongErrors, ACommentStartsOnlyAtTheStartOfAWord) {
  // C#4 is a note; "# ..." after a space is a comment.
  const CompiledSong c = compile_song(changed("notes = C4:16", "notes = C#4:16   # a held C sharp"), "t");
  EXPECT_TRUE(c.ok()) << (c.errors.empty() ? "" : c.errors[0]);
  const CompiledSong glued = compile_song(changed("notes = C4:16", "notes = C4:16#held"), "t");
  ASSERT_EQ(glued.errors.size(), 1U);
  EXPECT_EQ(glued.errors[0],
            "t.song line 10: 'C4:16#held': the length after ':' is a whole number of steps, 1 to 256 "
            "(a whole number)");
}

}  // namespace
}  // namespace sd::music
