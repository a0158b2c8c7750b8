// What compile_song makes of a song: notes at the seconds the tempo gives their steps, one pass
// as long as the bars (or, for a stinger, until its last note has rung out), each distinct note
// rendered once at its pitch, chords voiced and arpeggios in order, echoes as quieter notes.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/music/music.hpp"
#include "platform/synth/synth.hpp"

namespace sd::music {
namespace {

// A plain held sine, easy to measure.
const std::string kTone = "gain = 0.5\nattack = 0\ndecay = 0\nsustain = 1\n";

// A song of one sine instrument and one drum (0.1 s long).
std::string song(const std::string& head, const std::string& patterns, const std::string& arrangement,
                 const std::string& instrument = kTone + "release = 0.01\n") {
  return "[song]\n" + head + "\n[instrument tone]\nwave = sine\n" + instrument +
         "\n[drum kick]\ntone = 120 50\ntone_decay = 0.1\n" + patterns + "\n[arrangement]\n" + arrangement + "\n";
}

bool is_kick(const Song& s, const SongNote& n) { return s.sounds[n.sound].size() == 4410; }

CompiledSong compiled(const std::string& text) {
  CompiledSong c = compile_song(text, "t");
  for (const std::string& e : c.errors) ADD_FAILURE() << e;
  return c;
}

std::vector<double> starts(const Song& s) {
  std::vector<double> out;
  for (const SongNote& n : s.notes) out.push_back(n.at);
  return out;
}

// The frequency of a rendered sine, from its upward zero crossings over the steady middle.
double frequency(const std::vector<std::int16_t>& s, int rate) {
  const std::size_t from = s.size() / 4, to = s.size() * 3 / 4;
  int ups = 0;
  std::size_t first = 0, last = 0;
  for (std::size_t i = from + 1; i < to; ++i)
    if (s[i - 1] < 0 && s[i] >= 0) {
      if (ups == 0) first = i;
      last = i;
      ++ups;
    }
  return ups > 1 ? static_cast<double>(ups - 1) * rate / static_cast<double>(last - first) : 0.0;
}

struct TimingCase {
  std::string name;
  std::string head;   // the [song] keys
  std::string notes;  // one bar of the pattern
  std::vector<double> seconds;
};
void PrintTo(const TimingCase& c, std::ostream* os) { *os << c.name; }

class NoteTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(NoteTiming, NotesLandOnTheSecondsOfTheirSteps) {
  const TimingCase& c = GetParam();
  // The pattern is played in the second bar: every time moves on by one bar.
  const CompiledSong s =
      compiled(song(c.head + "\nbars = 2", "[pattern p]\ninstrument = tone\nnotes = " + c.notes, "lead = . p"));
  const double bar = s.shape.bar_seconds();
  std::vector<double> want;
  for (double t : c.seconds) want.push_back(t + bar);
  const std::vector<double> got = starts(s.song);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << c.name << " note " << i;
  EXPECT_NEAR(s.song.seconds, 2 * bar, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Tempos, NoteTiming,
    ::testing::Values(
        // 120 beats a minute, four steps a beat: a step is 0.125 s, a bar 2 s.
        TimingCase{"sixteenths_at_120", "tempo = 120", "C4:4 .:4 E4:2 G4:6", {0.0, 1.0, 1.25}},
        TimingCase{"held_and_bar_lines_at_120", "tempo = 120", "C4 - - - .:4 E4:4 - - - - |", {0.0, 1.0}},
        // 90 a minute, three beats of two steps: a step is 1/3 s, a bar 2 s.
        TimingCase{"waltz_at_90", "tempo = 90\nbeats = 3\nsteps = 2", "C4:2 E4 G4 . C5", {0.0, 2.0 / 3, 1.0, 5.0 / 3}},
        // 150 a minute: a step is 0.1 s.
        TimingCase{"quick_at_150", "tempo = 150", "C4 C4 . C4 .:8 C4:2 C4:2", {0.0, 0.1, 0.3, 1.2, 1.4}}),
    [](const auto& info) { return info.param.name; });

TEST(NoteTiming, HeldStepsMakeOneLongerNote) {
  const CompiledSong s =
      compiled(song("tempo = 120\nbars = 1", "[pattern p]\ninstrument = tone\nnotes = C4 - - - .:4 C4:8", "lead = p"));
  ASSERT_EQ(s.song.notes.size(), 2U);
  // Both are C4 held 4 and 8 steps: two sounds, of 0.5 s and 1 s and the release.
  const auto& a = s.song.sounds[s.song.notes[0].sound];
  const auto& b = s.song.sounds[s.song.notes[1].sound];
  EXPECT_NEAR(static_cast<double>(a.size()) / s.song.rate, 0.51, 0.002);
  EXPECT_NEAR(static_cast<double>(b.size()) / s.song.rate, 1.01, 0.002);
  EXPECT_NEAR(s.song.notes[1].at, 1.0, 1e-9);
}

TEST(Arrangement, LanesPlacePatternsBarAfterBarAndThePassIsTheBars) {
  // A two-bar pattern repeated twice, a one-bar drum pattern placed with *3 after a bar's rest.
  const CompiledSong s = compiled(song("tempo = 120\nbars = 6",
                                       "[pattern p]\ninstrument = tone\nnotes = C4:16 | E4:16\nrepeat = 2\n"
                                       "[pattern d]\nkick = x... .... .... ....\n",
                                       "lead = p\ndrums = . d*3"));
  EXPECT_NEAR(s.song.seconds, 12.0, 1e-9);  // six bars of 2 s, though the lanes end sooner
  std::vector<double> lead, drums;
  for (const SongNote& n : s.song.notes) (is_kick(s.song, n) ? drums : lead).push_back(n.at);
  EXPECT_EQ(lead, (std::vector<double>{0.0, 2.0, 4.0, 6.0}));
  EXPECT_EQ(drums, (std::vector<double>{2.0, 4.0, 6.0}));
  for (std::size_t i = 1; i < s.song.notes.size(); ++i) EXPECT_LE(s.song.notes[i - 1].at, s.song.notes[i].at);
}

TEST(Arrangement, AStingerLastsUntilItsLastNoteHasRungOut) {
  const std::string patterns = "[pattern p]\ninstrument = tone\nnotes = .:12 C4:4";
  const CompiledSong loop = compiled(song("tempo = 120\nbars = 1", patterns, "lead = p"));
  const CompiledSong once =
      compiled(song("tempo = 120\nbars = 1\nloop = no", patterns, "lead = p", kTone + "release = 0.3\n"));
  EXPECT_TRUE(loop.shape.loops);
  EXPECT_FALSE(once.shape.loops);
  EXPECT_NEAR(loop.song.seconds, 2.0, 1e-9);
  // The note starts at 1.5 s and is held 0.5 s, then released for 0.3 s.
  EXPECT_NEAR(once.song.seconds, 2.3, 1e-6);
}

// The pitches sounding at each note's start, in the order of the notes, from the sounds'
// frequencies (the sine instrument), rounded to MIDI numbers.
std::vector<int> pitches(const Song& s) {
  std::vector<int> out;
  for (const SongNote& n : s.notes) {
    const double hz = frequency(s.sounds[n.sound], s.rate);
    out.push_back(static_cast<int>(std::lround(69.0 + 12.0 * std::log2(hz / 440.0))));
  }
  return out;
}

TEST(Sounds, EachDistinctNoteIsRenderedOnceAtItsPitch) {
  const std::string lead = "[pattern p]\ninstrument = tone\nnotes = A4:4 A4:4 C5:4 A4:2 A4:2\n";
  const CompiledSong s =
      compiled(song("tempo = 120\nbars = 1", lead + "[pattern d]\nkick = x.x. x... .... ....", "lead = p\ndrums = d"));
  // A4 held 4 steps, C5 held 4, A4 held 2, and the kick.
  EXPECT_EQ(s.song.notes.size(), 5U + 3U);
  EXPECT_EQ(s.song.sounds.size(), 4U);

  const CompiledSong alone = compiled(song("tempo = 120\nbars = 1", lead, "lead = p"));
  EXPECT_EQ(pitches(alone.song), (std::vector<int>{69, 69, 72, 69, 69}));
  const auto& n = alone.song.notes;
  ASSERT_EQ(n.size(), 5U);
  EXPECT_EQ(n[0].sound, n[1].sound);
  EXPECT_EQ(n[3].sound, n[4].sound);
  EXPECT_NE(n[0].sound, n[3].sound);  // the same pitch held for another length
  EXPECT_NEAR(frequency(alone.song.sounds[n[0].sound], alone.song.rate), 440.0, 1.0);
  EXPECT_NEAR(frequency(alone.song.sounds[n[2].sound], alone.song.rate), 523.25, 1.0);
}

struct VoicingCase {
  std::string name;
  std::string pattern;  // the lines of the pattern after instrument = tone
  std::vector<int> pitches;
};
void PrintTo(const VoicingCase& c, std::ostream* os) { *os << c.name; }

class Voicing : public ::testing::TestWithParam<VoicingCase> {};

TEST_P(Voicing, ChordsAndArpeggiosPlayTheirTonesInOrder) {
  const VoicingCase& c = GetParam();
  const CompiledSong s =
      compiled(song("tempo = 60\nbars = 1", "[pattern p]\ninstrument = tone\n" + c.pattern, "lead = p"));
  EXPECT_EQ(pitches(s.song), c.pitches) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Chords, Voicing,
    ::testing::Values(
        // A minor from G3: A3 C4 E4 (57 60 64), held together.
        VoicingCase{"block_from_g3", "chords = Am:16", {57, 60, 64}},
        // F from C4: each tone at its lowest at or above C4: F4 A4 C4 → C4 F4 A4 in the order written.
        VoicingCase{"block_from_c4", "lowest = C4\nchords = F:16", {65, 69, 60}},
        VoicingCase{"seventh_and_ninth", "lowest = C4\nchords = G7:8 Cadd9:8", {67, 71, 62, 65, 60, 64, 67, 74}},
        VoicingCase{"root_only", "play = root\nlowest = C3\nchords = D:8 Bb:8", {50, 58}},
        VoicingCase{"up_in_quarters", "play = up\nstep = 4\nlowest = C4\nchords = C:16", {60, 64, 67, 60}},
        VoicingCase{
            "down_over_two_octaves", "play = down\nstep = 4\nspan = 2\nlowest = C4\nchords = C:16", {79, 76, 72, 67}},
        VoicingCase{
            "updown", "play = updown\nstep = 2\nlowest = C4\nchords = Cmaj7:16", {60, 64, 67, 71, 67, 64, 60, 64}},
        VoicingCase{"notes_joined_with_plus", "play = up\nstep = 8\nnotes = E2+E3:16", {40, 52}}),
    [](const auto& info) { return info.param.name; });

TEST(Drums, AccentsAreLouderThanHitsAndSoftHitsQuieter) {
  const CompiledSong s =
      compiled(song("tempo = 120\nbars = 1\nvolume = 0.5", "[pattern d]\nkick = X.x.o... .... ....", "drums = d"));
  ASSERT_EQ(s.song.notes.size(), 3U);
  EXPECT_EQ(s.song.sounds.size(), 1U);
  EXPECT_FLOAT_EQ(s.song.notes[0].gain, 0.5f);
  EXPECT_LT(s.song.notes[1].gain, s.song.notes[0].gain);
  EXPECT_LT(s.song.notes[2].gain, s.song.notes[1].gain);
  EXPECT_GT(s.song.notes[2].gain, 0.f);
}

TEST(Echo, RepeatsAreTheSameSoundQuieterAndWrapRoundALoop) {
  // An echo two steps (0.25 s) on, each half the last; the last note's echoes go over the end.
  const CompiledSong s =
      compiled(song("tempo = 120\nbars = 1", "[pattern p]\ninstrument = tone\nnotes = C4:2 .:12 E4:2", "lead = p",
                    kTone + "release = 0.01\necho = 2 0.5\n"));
  std::vector<SongNote> c4, e4;
  for (const SongNote& n : s.song.notes) (n.sound == s.song.notes[0].sound ? c4 : e4).push_back(n);
  // Echoes go on until they are under 0.03 of the note: 0.5^6 < 0.03 <= 0.5^5, six each.
  ASSERT_EQ(c4.size(), 7U);
  ASSERT_EQ(e4.size(), 7U);
  for (std::size_t k = 0; k < c4.size(); ++k) {
    EXPECT_NEAR(c4[k].at, 0.25 * static_cast<double>(k), 1e-9);
    EXPECT_FLOAT_EQ(c4[k].gain, std::pow(0.5f, static_cast<float>(k)));
  }
  // E4 at 1.75 s: its echoes at 2.0, 2.25 ... come round to 0.0, 0.25 ... of the next pass.
  std::vector<double> at(e4.size());
  std::transform(e4.begin(), e4.end(), at.begin(), [](const SongNote& n) { return n.at; });
  std::sort(at.begin(), at.end());
  EXPECT_EQ(at.size(), 7U);
  for (double t : at) {
    EXPECT_GE(t, 0.0);
    EXPECT_LT(t, s.song.seconds);
  }
  EXPECT_NEAR(at.back(), 1.75, 1e-9);
  EXPECT_NEAR(at.front(), 0.0, 1e-9);
}

TEST(LengthsOnly, SoundsStayEmptyAndTheNotesAreTheSame) {
  const std::string text = song("tempo = 132\nbars = 2",
                                "[pattern p]\ninstrument = tone\nchords = Am:8 F:8 | C:16\n"
                                "[pattern d]\nkick = x... x... x... x... | x.x. x... x... x...",
                                "lead = p\ndrums = d");
  const CompiledSong full = compiled(text);
  CompiledSong lengths;
  {
    const synth::Track::LengthsOnly only;
    lengths = compiled(text);
  }
  ASSERT_EQ(lengths.song.sounds.size(), full.song.sounds.size());
  for (const auto& s : lengths.song.sounds) EXPECT_TRUE(s.empty());
  for (const auto& s : full.song.sounds) EXPECT_FALSE(s.empty());
  EXPECT_EQ(lengths.song.seconds, full.song.seconds);
  ASSERT_EQ(lengths.song.notes.size(), full.song.notes.size());
  for (std::size_t i = 0; i < full.song.notes.size(); ++i) {
    EXPECT_EQ(lengths.song.notes[i].at, full.song.notes[i].at);
    EXPECT_EQ(lengths.song.notes[i].sound, full.song.notes[i].sound);
    EXPECT_EQ(lengths.song.notes[i].gain, full.song.notes[i].gain);
  }
}

}  // namespace
}  // namespace sd::music
