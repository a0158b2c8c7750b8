#include "platform/music/score.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <map>
#include <optional>
#include <span>

#include "platform/formats/numbers.hpp"
#include "platform/formats/tuning_ranges.hpp"
#include "platform/formats/tuning_text.hpp"

namespace sd::music {
namespace {

struct Entry {
  std::string key;
  std::string value;
  int line = 0;
};

struct Section {
  std::string kind;  // song, instrument, drum, pattern, arrangement
  std::string name;  // empty for song and arrangement
  int line = 0;
  std::vector<Entry> entries;

  std::string title() const { return "[" + kind + (name.empty() ? "" : " " + name) + "]"; }
};

// What one song may ask for, so that no text of a few kilobytes can ask for hours of sound.
constexpr double kLongestPass = 600.0;  // seconds
constexpr double kLongestNote = 30.0;   // seconds held
constexpr std::size_t kMostTogether = 8;
constexpr std::size_t kMostLayers = 4;

constexpr std::array<const char*, 5> kWaveNames = {"sine", "square", "saw", "triangle", "noise"};
constexpr std::array<const char*, 5> kPlayNames = {"block", "root", "up", "down", "updown"};
constexpr const char* kSectionList = "[song] [instrument NAME] [drum NAME] [pattern NAME] [arrangement]";
constexpr const char* kNoteForm =
    "a note is a letter A to G, then # or b for sharp or flat, then an octave 0 to 8 (C4 is middle C; C#4, Bb3)";

// A chord's tones, in semitones above its root; the suffix after the root names it.
struct ChordKind {
  const char* suffix;
  std::array<int, 4> tones;
  int count;
};
constexpr std::array<ChordKind, 13> kChords = {{
    {"", {0, 4, 7, 0}, 3},
    {"m", {0, 3, 7, 0}, 3},
    {"7", {0, 4, 7, 10}, 4},
    {"m7", {0, 3, 7, 10}, 4},
    {"maj7", {0, 4, 7, 11}, 4},
    {"6", {0, 4, 7, 9}, 4},
    {"m6", {0, 3, 7, 9}, 4},
    {"sus2", {0, 2, 7, 0}, 3},
    {"sus4", {0, 5, 7, 0}, 3},
    {"dim", {0, 3, 6, 0}, 3},
    {"aug", {0, 4, 8, 0}, 3},
    {"add9", {0, 4, 7, 14}, 4},
    {"5", {0, 7, 0, 0}, 2},
}};

std::string_view trim(std::string_view s) {
  const char* ws = " \t\r\n";
  const auto b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

// The line without its comment: a # at the start or after a space or tab.
std::string_view uncommented(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
  return line;
}

bool valid_name(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(),
                                   [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

std::optional<double> number_of(std::string_view w) {
  double v = 0.0;
  const auto [p, ec] = sd::from_chars(w.data(), w.data() + w.size(), v);
  if (ec != std::errc{} || p != w.data() + w.size()) return std::nullopt;
  return v;
}

std::optional<int> whole_of(std::string_view w) {
  int v = 0;
  const auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  if (ec != std::errc{} || p != w.data() + w.size()) return std::nullopt;
  return v;
}

// Adds a word to a list of words.
void append_word(std::string& list, std::string_view word, std::string_view gap = " ") {
  if (!list.empty()) list += gap;
  list += word;
}

template <std::size_t N>
int index_in(const std::array<const char*, N>& names, std::string_view w) {
  for (std::size_t i = 0; i < N; ++i)
    if (w == names[i]) return static_cast<int>(i);
  return -1;
}

template <std::size_t N>
std::string listed(const std::array<const char*, N>& names) {
  std::string out;
  for (const char* n : names) append_word(out, n);
  return out;
}

template <class T>
std::string names_of(const std::vector<T>& items) {
  std::string out;
  for (const T& t : items) append_word(out, t.name);
  return out.empty() ? "(none)" : out;
}

// Tones of a chord symbol ("Am7"), the root first, each a pitch class (0 is C) plus 12 for a
// tone meant an octave above the rest (the ninth of add9), or empty when the word is not a chord.
std::vector<int> chord_tones(std::string_view w) {
  static constexpr std::array<int, 7> kLetters = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (w.empty() || w[0] < 'A' || w[0] > 'G') return {};
  int root = kLetters[static_cast<std::size_t>(w[0] - 'A')];
  std::size_t at = 1;
  if (at < w.size() && (w[at] == '#' || w[at] == 'b')) {
    root += w[at] == '#' ? 1 : -1;
    ++at;
  }
  const std::string_view suffix = w.substr(at);
  for (const ChordKind& k : kChords) {
    if (suffix != k.suffix) continue;
    std::vector<int> out;
    const int pitch_class = ((root % 12) + 12) % 12;
    for (int i = 0; i < k.count; ++i) {
      const int above = k.tones[static_cast<std::size_t>(i)];
      out.push_back((pitch_class + above) % 12 + 12 * (above / 12));
    }
    return out;
  }
  return {};
}

std::string note_name(int midi) {
  static constexpr std::array<const char*, 12> kNames = {"C",  "C#", "D",  "D#", "E",  "F",
                                                         "F#", "G",  "G#", "A",  "A#", "B"};
  return kNames[static_cast<std::size_t>(midi % 12)] + std::to_string(midi / 12 - 1);
}

std::string chord_list() {
  std::string out = "(nothing: major)";
  for (const ChordKind& k : kChords)
    if (*k.suffix) out += " " + std::string(k.suffix);
  return out;
}

// A fault and the line it is on (0: the whole file).
struct Fault {
  int line = 0;
  std::string text;
};

class Reader {
public:
  explicit Reader(std::vector<Fault>& faults) : faults_(faults) {}

  void fault(int line, const std::string& text) const { faults_.push_back({line, text}); }
  void fault(const std::string& text) const { faults_.push_back({0, text}); }
  std::size_t faults() const { return faults_.size(); }

  // One number in its range; a fault and false otherwise.
  bool number(const Entry& e, const NumberRange& r, double& out) const {
    const std::vector<std::string> words = split_words(e.value);
    if (words.size() != 1) {
      fault(e.line, e.key + " = " + e.value + " needs one number, " + range_text(r));
      return false;
    }
    const std::optional<double> v = number_of(words[0]);
    if (!v || !fits_range(r, *v)) {
      fault(e.line, e.key + " = " + e.value + " is outside " + range_text(r));
      return false;
    }
    out = *v;
    return true;
  }
  bool number(const Entry& e, const NumberRange& r, float& out) const {
    double v = 0.0;
    if (!number(e, r, v)) return false;
    out = static_cast<float>(v);
    return true;
  }
  bool number(const Entry& e, const NumberRange& r, int& out) const {
    double v = 0.0;
    if (!number(e, r, v)) return false;
    out = static_cast<int>(v);
    return true;
  }

  // `least` to ranges.size() numbers, each in its range (the last range serves any beyond).
  std::optional<std::vector<float>> numbers(const Entry& e, std::span<const NumberRange> ranges,
                                            std::size_t least) const {
    const std::vector<std::string> words = split_words(e.value);
    if (words.size() < least || words.size() > ranges.size()) {
      std::string want = least == ranges.size() ? std::to_string(least)
                                                : std::to_string(least) + " or " + std::to_string(ranges.size());
      fault(e.line, e.key + " = " + e.value + " needs " + want + " numbers");
      return std::nullopt;
    }
    std::vector<float> out;
    for (std::size_t i = 0; i < words.size(); ++i) {
      const std::optional<double> v = number_of(words[i]);
      if (!v || !fits_range(ranges[i], *v)) {
        fault(e.line, e.key + " = " + e.value + ": " + words[i] + " is outside " + range_text(ranges[i]));
        return std::nullopt;
      }
      out.push_back(static_cast<float>(*v));
    }
    return out;
  }

  template <std::size_t N>
  int word(const Entry& e, const std::array<const char*, N>& names) const {
    const int i = index_in(names, trim(e.value));
    if (i < 0) fault(e.line, e.key + " = " + e.value + " is not one of " + listed(names));
    return i;
  }

private:
  std::vector<Fault>& faults_;
};

// Splits the text into sections; faults for lines that are neither a header nor key = value.
std::vector<Section> sections_of(std::string_view text, const Reader& r) {
  std::vector<Section> out;
  int line_no = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t nl = text.find('\n', pos);
    const std::string_view raw = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    ++line_no;
    const std::string_view line = trim(uncommented(raw));
    if (line.empty()) continue;
    if (line.front() == '[') {
      if (line.back() != ']') {
        r.fault(line_no, "a section header is [kind name]; the known sections: " + std::string(kSectionList));
        out.push_back({"", "", line_no, {}});  // its entries are dropped
        continue;
      }
      const std::vector<std::string> words = split_words(line.substr(1, line.size() - 2));
      Section s;
      s.line = line_no;
      if (!words.empty()) s.kind = words[0];
      if (words.size() > 1) s.name = words[1];
      const bool named = s.kind == "instrument" || s.kind == "drum" || s.kind == "pattern";
      const bool plain = s.kind == "song" || s.kind == "arrangement";
      if ((!named && !plain) || words.size() > (named ? 2U : 1U)) {
        r.fault(line_no, "unknown section " + std::string(line) + "; the known sections: " + kSectionList);
        s.kind.clear();
      } else if (named && !valid_name(s.name)) {
        r.fault(line_no, std::string(line) + " needs a name of lower-case letters, digits and _");
        s.kind.clear();
      }
      out.push_back(std::move(s));
      continue;
    }
    const std::size_t eq = line.find('=');
    if (out.empty()) {
      r.fault(line_no, "a value before any section; the known sections: " + std::string(kSectionList));
      continue;
    }
    if (eq == std::string_view::npos) {
      r.fault(line_no, "expected key = value, found '" + std::string(line) + "'");
      continue;
    }
    const std::string_view key = trim(line.substr(0, eq));
    const std::string_view value = trim(line.substr(eq + 1));
    if (key.empty() || value.empty()) {
      r.fault(line_no, "expected key = value, found '" + std::string(line) + "'");
      continue;
    }
    out.back().entries.push_back({std::string(key), std::string(value), line_no});
  }
  return out;
}

// Keys that may be given once: a second one is a fault naming the first.
class OnceKeys {
public:
  explicit OnceKeys(const Reader& r) : r_(r) {}
  bool first(const Entry& e) {
    auto [it, fresh] = lines_.emplace(e.key, e.line);
    if (!fresh) r_.fault(e.line, e.key + " is given twice (first on line " + std::to_string(it->second) + ")");
    return fresh;
  }

private:
  const Reader& r_;
  std::map<std::string, int> lines_;
};

constexpr NumberRange kTempo{"tempo", 40, 300};
constexpr NumberRange kBeats{"beats", 1, 12, true};
constexpr NumberRange kSteps{"steps", 1, 8, true};
constexpr NumberRange kBars{"bars", 1, 512, true};
constexpr NumberRange kVolume{"volume", 0, 1};
constexpr std::array<const char*, 2> kYesNo = {"yes", "no"};

// True when the song's length was read (lanes are held to it only then).
bool read_song(const Section& s, Score& score, const Reader& r) {
  OnceKeys once(r);
  SongShape& shape = score.shape;
  bool bars = false;
  for (const Entry& e : s.entries) {
    if (!once.first(e)) continue;
    if (e.key == "tempo") {
      r.number(e, kTempo, shape.tempo);
    } else if (e.key == "beats") {
      r.number(e, kBeats, shape.beats_per_bar);
    } else if (e.key == "steps") {
      r.number(e, kSteps, shape.steps_per_beat);
    } else if (e.key == "bars") {
      bars = r.number(e, kBars, shape.bars);
    } else if (e.key == "loop") {
      const int w = r.word(e, kYesNo);
      if (w >= 0) shape.loops = w == 0;
    } else if (e.key == "volume") {
      r.number(e, kVolume, score.volume);
    } else {
      r.fault(e.line, "unknown key '" + e.key + "' in [song]; the known keys: tempo beats steps bars loop volume");
    }
  }
  auto given = [&](const char* key) {
    return std::any_of(s.entries.begin(), s.entries.end(), [&](const Entry& e) { return e.key == key; });
  };
  if (!given("tempo")) r.fault(s.line, "[song] needs tempo = beats per minute");
  if (!given("bars")) r.fault(s.line, "[song] needs bars = the length of one pass");
  const double pass = shape.bar_seconds() * shape.bars;
  if (bars && pass > kLongestPass + 1e-9) {
    r.fault(s.line, "[song] is a pass of " + std::to_string(static_cast<int>(pass)) + " s; at most " +
                        std::to_string(static_cast<int>(kLongestPass)));
    return false;
  }
  return bars;
}

constexpr NumberRange kGain{"gain", 0, 1};
constexpr NumberRange kOctave{"octave", -4, 4, true};
constexpr NumberRange kDuty{"duty", 0.05, 0.95};
constexpr NumberRange kAttack{"attack", 0, 4};
constexpr NumberRange kDecay{"decay", 0, 8};
constexpr NumberRange kSustain{"sustain", 0, 1};
constexpr NumberRange kRelease{"release", 0, 8};
constexpr NumberRange kCurve{"curve", 0.1, 8};
constexpr std::array<NumberRange, 2> kCutoff = {{{"from", 20, 20000}, {"to", 20, 20000}}};
constexpr NumberRange kHighpass{"highpass", 10, 20000};
constexpr std::array<NumberRange, 2> kVibrato = {{{"rate", 0, 30}, {"depth", 0, 2}}};
constexpr NumberRange kDetune{"detune", 0, 100};
constexpr std::array<NumberRange, 2> kLayer = {{{"semitones", -48, 48}, {"gain", 0, 2}}};
constexpr std::array<NumberRange, 2> kEcho = {{{"steps", 0.25, 32}, {"feedback", 0, 0.95}}};
constexpr NumberRange kPan{"pan", -1, 1};
constexpr const char* kInstrumentKeys =
    "wave gain octave duty attack decay sustain release curve cutoff highpass vibrato detune layer echo pan";

Instrument read_instrument(const Section& s, const Reader& r) {
  Instrument in;
  in.name = s.name;
  OnceKeys once(r);
  bool wave = false;
  for (const Entry& e : s.entries) {
    if (e.key != "layer" && !once.first(e)) continue;
    if (e.key == "wave") {
      const int w = r.word(e, kWaveNames);
      if (w >= 0) in.wave = static_cast<synth::Wave>(w);
      wave = true;
    } else if (e.key == "gain") {
      r.number(e, kGain, in.gain);
    } else if (e.key == "octave") {
      r.number(e, kOctave, in.octave);
    } else if (e.key == "duty") {
      r.number(e, kDuty, in.duty);
    } else if (e.key == "attack") {
      r.number(e, kAttack, in.envelope.attack);
    } else if (e.key == "decay") {
      r.number(e, kDecay, in.envelope.decay);
    } else if (e.key == "sustain") {
      r.number(e, kSustain, in.envelope.sustain);
    } else if (e.key == "release") {
      r.number(e, kRelease, in.envelope.release);
    } else if (e.key == "curve") {
      r.number(e, kCurve, in.envelope.curve);
    } else if (e.key == "cutoff") {
      if (auto v = r.numbers(e, kCutoff, 1)) {
        in.cutoff_from = (*v)[0];
        in.cutoff_to = v->back();
      }
    } else if (e.key == "highpass") {
      r.number(e, kHighpass, in.highpass);
    } else if (e.key == "vibrato") {
      if (auto v = r.numbers(e, kVibrato, 2)) {
        in.vibrato_hz = (*v)[0];
        in.vibrato_depth = (*v)[1];
      }
    } else if (e.key == "detune") {
      r.number(e, kDetune, in.detune_cents);
    } else if (e.key == "layer") {
      const std::vector<std::string> words = split_words(e.value);
      const int w = words.empty() ? -1 : index_in(kWaveNames, words[0]);
      if (words.size() != 3 || w < 0) {
        r.fault(e.line, "layer = " + e.value + " needs a wave (" + listed(kWaveNames) +
                            "), semitones above the note and a gain");
        continue;
      }
      if (in.layers.size() == kMostLayers) {
        r.fault(e.line, "at most " + std::to_string(kMostLayers) + " layers");
        continue;
      }
      Entry rest = e;
      rest.value = words[1] + " " + words[2];
      if (auto v = r.numbers(rest, kLayer, 2)) in.layers.push_back({static_cast<synth::Wave>(w), (*v)[0], (*v)[1]});
    } else if (e.key == "echo") {
      if (auto v = r.numbers(e, kEcho, 2)) {
        in.echo_steps = (*v)[0];
        in.echo_feedback = (*v)[1];
      }
    } else if (e.key == "pan") {
      r.number(e, kPan, in.pan);
    } else {
      r.fault(e.line, "unknown key '" + e.key + "' in " + s.title() + "; the known keys: " + kInstrumentKeys);
    }
  }
  if (!wave) r.fault(s.line, s.title() + " needs wave = one of " + listed(kWaveNames));
  return in;
}

constexpr const char* kPatternKeys = "instrument notes chords lowest play step span repeat gain";
constexpr std::array<NumberRange, 2> kTone = {{{"from", 20, 20000}, {"to", 20, 20000}}};
constexpr NumberRange kHitDecay{"decay", 0.001, 4};
constexpr NumberRange kNoiseRate{"noise_rate", 0, 44100};
constexpr const char* kDrumKeys =
    "tone tone_gain tone_decay noise_gain noise_decay noise_cutoff noise_rate highpass curve gain pan";

Drum read_drum(const Section& s, const Reader& r) {
  Drum d;
  d.name = s.name;
  OnceKeys once(r);
  for (const Entry& e : s.entries) {
    if (!once.first(e)) continue;
    if (e.key == "tone") {
      if (auto v = r.numbers(e, kTone, 1)) {
        d.tone_from = (*v)[0];
        d.tone_to = v->back();
      }
    } else if (e.key == "tone_gain") {
      r.number(e, kGain, d.tone_gain);
    } else if (e.key == "tone_decay") {
      r.number(e, kHitDecay, d.tone_decay);
    } else if (e.key == "noise_gain") {
      r.number(e, kGain, d.noise_gain);
    } else if (e.key == "noise_decay") {
      r.number(e, kHitDecay, d.noise_decay);
    } else if (e.key == "noise_cutoff") {
      if (auto v = r.numbers(e, kCutoff, 1)) {
        d.noise_cutoff_from = (*v)[0];
        d.noise_cutoff_to = v->back();
      }
    } else if (e.key == "noise_rate") {
      r.number(e, kNoiseRate, d.noise_rate);
    } else if (e.key == "highpass") {
      r.number(e, kHighpass, d.highpass);
    } else if (e.key == "curve") {
      r.number(e, kCurve, d.curve);
    } else if (e.key == "gain") {
      r.number(e, kGain, d.gain);
    } else if (e.key == "pan") {
      r.number(e, kPan, d.pan);
    } else {
      r.fault(e.line, "unknown key '" + e.key + "' in " + s.title() + "; the known keys: " + kDrumKeys);
    }
  }
  for (const std::string& key : split_words(kPatternKeys))
    if (key == d.name)
      r.fault(s.line, s.title() + ": a drum may not be named as a key of a pattern (" + kPatternKeys + ")");
  if (d.tone_from <= 0.f && d.noise_gain <= 0.f)
    r.fault(s.line, s.title() + " makes no sound: give it tone = FROM TO or noise_gain");
  return d;
}

// A pattern's notes, counted from its own start.
struct Pattern {
  std::string name;
  int line = 0;
  int steps = 0;  // 0: the pattern did not read
  std::vector<ScoreNote> notes;
};

// What sounds from a step of a melodic line for a number of steps: the notes in written order
// (a chord's root first).
struct Slot {
  int step = 0;
  int steps = 0;
  std::vector<int> pitches;
  int line = 0;
};

enum class Play { Block, Root, Up, Down, UpDown };

constexpr NumberRange kStep{"step", 1, 64, true};
constexpr NumberRange kSpan{"span", 1, 4, true};
constexpr NumberRange kRepeat{"repeat", 1, 64, true};
constexpr NumberRange kLength{"length", 1, 256, true};

class PatternReader {
public:
  // `bars` is the song's length (its most where that is not known); `notes_left` the notes the
  // song may still hold, which this pattern's take from.
  PatternReader(const Section& s, const Score& score, int bars, std::size_t& notes_left, const Reader& r)
      : s_(s),
        score_(score),
        r_(r),
        bar_steps_(score.shape.beats_per_bar * score.shape.steps_per_beat),
        most_steps_(bars * bar_steps_),
        notes_left_(notes_left) {}

  Pattern read() {
    Pattern p;
    p.name = s_.name;
    p.line = s_.line;
    if (!read_settings()) return p;
    const bool melodic = std::any_of(s_.entries.begin(), s_.entries.end(),
                                     [](const Entry& e) { return e.key == "notes" || e.key == "chords"; });
    const bool drums =
        std::any_of(s_.entries.begin(), s_.entries.end(), [this](const Entry& e) { return is_drum(e.key); });
    if (melodic && drums) {
      r_.fault(s_.line, s_.title() + " has notes or chords, or drum lines, not both");
      return p;
    }
    if (!melodic && !drums) {
      r_.fault(s_.line, s_.title() + " has no notes, chords or drum lines");
      return p;
    }
    const int length = melodic ? read_melodic(p.notes) : read_drums(p.notes);
    if (length < 0) return p;
    if (length == 0 || length % bar_steps_ != 0) {
      r_.fault(s_.line, s_.title() + " is " + std::to_string(length) +
                            " steps long, not a whole number of bars (a bar is " + std::to_string(bar_steps_) +
                            " steps)");
      return p;
    }
    if (static_cast<long>(length) * repeat_ > most_steps_) {
      r_.fault(s_.line, s_.title() + " is longer than the song");
      return p;
    }
    const std::size_t once = p.notes.size();
    if (!take(once * static_cast<std::size_t>(repeat_ - 1))) return p;
    for (int k = 1; k < repeat_; ++k)
      for (std::size_t i = 0; i < once; ++i) {
        ScoreNote n = p.notes[i];
        n.step += static_cast<long>(k) * length;
        p.notes.push_back(n);
      }
    for (ScoreNote& n : p.notes) n.gain *= gain_;
    p.steps = length * repeat_;
    return p;
  }

private:
  // Takes `n` from the notes the song may still hold; a fault when there are not so many.
  bool take(std::size_t n) {
    if (n > notes_left_) {
      r_.fault(s_.line, s_.title() + " takes the song past " + std::to_string(kMostNotes) + " notes");
      notes_left_ = 0;
      return false;
    }
    notes_left_ -= n;
    return true;
  }
  // False, with a fault, once a line runs past the song's end.
  bool within(int step, int line) const {
    if (step <= most_steps_) return true;
    r_.fault(line, s_.title() + " is longer than the song");
    return false;
  }

  bool is_drum(const std::string& key) const {
    return std::any_of(score_.drums.begin(), score_.drums.end(), [&](const Drum& d) { return d.name == key; });
  }
  bool is_line(const std::string& key) const { return key == "notes" || key == "chords" || is_drum(key); }

  // Every key but the lines; false when one fails in a way that leaves nothing to read.
  bool read_settings() {
    OnceKeys once(r_);
    bool fine = true;
    for (const Entry& e : s_.entries) {
      if (is_line(e.key)) continue;
      if (!once.first(e)) continue;
      if (e.key == "instrument") {
        instrument_line_ = e.line;
        for (std::size_t i = 0; i < score_.instruments.size(); ++i)
          if (score_.instruments[i].name == trim(e.value)) instrument_ = static_cast<int>(i);
        if (instrument_ < 0) {
          r_.fault(e.line, "unknown instrument '" + e.value + "'; the instruments: " + names_of(score_.instruments));
          fine = false;
        }
      } else if (e.key == "lowest") {
        lowest_line_ = e.line;
        lowest_ = note_number(trim(e.value));
        if (lowest_ < 0) {
          r_.fault(e.line, "lowest = " + e.value + " is not a note; " + kNoteForm);
          fine = false;
        }
      } else if (e.key == "play") {
        play_line_ = e.line;
        const int w = r_.word(e, kPlayNames);
        if (w >= 0) play_ = static_cast<Play>(w);
        fine = fine && w >= 0;
      } else if (e.key == "step") {
        play_line_ = e.line;
        fine = r_.number(e, kStep, arp_step_) && fine;
      } else if (e.key == "span") {
        play_line_ = e.line;
        fine = r_.number(e, kSpan, span_) && fine;
      } else if (e.key == "repeat") {
        fine = r_.number(e, kRepeat, repeat_) && fine;
      } else if (e.key == "gain") {
        fine = r_.number(e, kGain, gain_) && fine;
      } else {
        r_.fault(e.line, "unknown key '" + e.key + "' in " + s_.title() + "; the known keys: " + kPatternKeys +
                             "; the drums: " + names_of(score_.drums));
        fine = false;
      }
    }
    if (lowest_ < 0 && lowest_line_ == 0) lowest_ = note_number("G3");
    return fine;
  }

  // The length in steps a word's `:N` gives (1 without one); -1 after a fault.
  int length_of(std::string_view word, std::string_view& base, int line) const {
    const std::size_t colon = word.find(':');
    base = word.substr(0, colon);
    if (colon == std::string_view::npos) return 1;
    const std::optional<int> n = whole_of(word.substr(colon + 1));
    if (!n || !fits_range(kLength, *n)) {
      r_.fault(line,
               "'" + std::string(word) + "': the length after ':' is a whole number of steps, " + range_text(kLength));
      return -1;
    }
    return *n;
  }

  bool bar_line(int step, int line) const {
    if (step % bar_steps_ == 0) return true;
    r_.fault(line, "a bar line '|' after " + std::to_string(step) + " steps; a bar is " + std::to_string(bar_steps_) +
                       " steps");
    return false;
  }

  // The pitches of a word of a notes line or a chords line; empty after a fault.
  std::vector<int> pitches_of(std::string_view base, bool chords, int line) const {
    std::vector<int> out;
    if (chords) {
      const std::vector<int> tones = chord_tones(base);
      if (tones.empty()) {
        r_.fault(line, "unknown chord '" + std::string(base) +
                           "'; a chord is a root A to G, # or b, then one of: " + chord_list());
        return {};
      }
      for (int t : tones) {
        int p = lowest_ - ((lowest_ % 12) - (t % 12) + 12) % 12;  // the tone's class at or below lowest
        if (p < lowest_) p += 12;
        out.push_back(p + (t / 12) * 12);
      }
      return out;
    }
    std::size_t from = 0;
    while (from <= base.size()) {
      const std::size_t plus = base.find('+', from);
      const std::string_view w =
          base.substr(from, plus == std::string_view::npos ? std::string_view::npos : plus - from);
      const int n = note_number(w);
      if (n < 0) {
        r_.fault(line, "unknown note '" + std::string(w) + "'; " + kNoteForm);
        return {};
      }
      out.push_back(n);
      if (plus == std::string_view::npos) break;
      if (out.size() == kMostTogether) {
        r_.fault(line, "at most " + std::to_string(kMostTogether) + " notes sound together");
        return {};
      }
      from = plus + 1;
    }
    return out;
  }

  int read_melodic(std::vector<ScoreNote>& notes) {
    if (instrument_ < 0) {
      if (instrument_line_ == 0)
        r_.fault(s_.line, s_.title() + " needs instrument = NAME; the instruments: " + names_of(score_.instruments));
      return -1;
    }
    bool fine = true;
    std::string kind;
    std::vector<Slot> slots;
    int step = 0;
    for (const Entry& e : s_.entries) {
      if (e.key != "notes" && e.key != "chords") continue;
      if (!kind.empty() && e.key != kind) {
        r_.fault(e.line, s_.title() + " has notes or chords, not both");
        return -1;
      }
      kind = e.key;
      for (const std::string& word : split_words(e.value)) {
        if (word == "|") {
          fine = bar_line(step, e.line) && fine;
          continue;
        }
        std::string_view base;
        const int n = length_of(word, base, e.line);
        if (n < 0) {
          fine = false;
          continue;
        }
        if (!within(step + n, e.line)) return -1;
        if (base == ".") {
          step += n;
        } else if (base == "-") {
          if (slots.empty() || slots.back().step + slots.back().steps != step) {
            r_.fault(e.line, "'-' holds a note, but nothing sounds here");
            fine = false;
          } else {
            slots.back().steps += n;
          }
          step += n;
        } else {
          std::vector<int> pitches = pitches_of(base, kind == "chords", e.line);
          if (pitches.empty()) {
            fine = false;
          } else {
            slots.push_back({step, n, std::move(pitches), e.line});
          }
          step += n;
        }
      }
    }
    if (!fine) return -1;
    const Instrument& in = score_.instruments[static_cast<std::size_t>(instrument_)];
    for (const Slot& s : slots) {
      const std::vector<Sounding> sounds = sounding(s);
      if (!take(sounds.size())) return -1;
      for (const auto& [at, steps, pitch] : sounds) {
        if (steps * score_.shape.step_seconds() > kLongestNote) {
          r_.fault(s.line, "a note held " + std::to_string(static_cast<int>(steps * score_.shape.step_seconds())) +
                               " s; at most " + std::to_string(static_cast<int>(kLongestNote)));
          return -1;
        }
        const int p = pitch + 12 * in.octave;
        if (p < 12 || p > 120) {
          r_.fault(s.line, note_name(pitch) + " on " + in.name + " (octave = " + std::to_string(in.octave) +
                               ") is outside C0 to C9");
          return -1;
        }
        notes.push_back({at, steps, false, instrument_, p, 1.f});
      }
    }
    return step;
  }

  struct Sounding {
    long at;
    int steps;
    int pitch;
  };
  // The notes a slot makes, as `play` says.
  std::vector<Sounding> sounding(const Slot& s) const {
    std::vector<Sounding> out;
    if (play_ == Play::Block) {
      for (int p : s.pitches) out.push_back({s.step, s.steps, p});
      return out;
    }
    if (play_ == Play::Root) {
      out.push_back({s.step, s.steps, s.pitches.front()});
      return out;
    }
    std::vector<int> up = s.pitches;
    std::sort(up.begin(), up.end());
    up.erase(std::unique(up.begin(), up.end()), up.end());
    const std::size_t one = up.size();
    for (int k = 1; k < span_; ++k)
      for (std::size_t i = 0; i < one; ++i) up.push_back(up[i] + 12 * k);
    std::vector<int> order = up;
    if (play_ == Play::Down) std::reverse(order.begin(), order.end());
    if (play_ == Play::UpDown)
      for (std::size_t i = up.size() - 1; i-- > 1;) order.push_back(up[i]);
    int i = 0;
    for (int at = 0; at < s.steps; at += arp_step_, ++i)
      out.push_back(
          {s.step + at, std::min(arp_step_, s.steps - at), order[static_cast<std::size_t>(i) % order.size()]});
    return out;
  }

  int read_drums(std::vector<ScoreNote>& notes) {
    if (instrument_line_ != 0 || lowest_line_ != 0 || play_line_ != 0) {
      r_.fault(std::max({instrument_line_, lowest_line_, play_line_}),
               "instrument, lowest, play, step and span are for notes and chords; drum lines name their drums");
      return -1;
    }
    bool fine = true;
    std::map<std::string, int> lengths;  // steps written on each drum's lines
    for (const Entry& e : s_.entries) {
      if (!is_drum(e.key)) continue;
      int drum = 0;
      while (score_.drums[static_cast<std::size_t>(drum)].name != e.key) ++drum;
      int& step = lengths[e.key];
      for (const char c : e.value) {
        if (c == ' ' || c == '\t') continue;
        if (c == '|') {
          fine = bar_line(step, e.line) && fine;
          continue;
        }
        float gain = 0.f;
        switch (c) {
          case 'x': gain = 0.75f; break;
          case 'X': gain = 1.f; break;
          case 'o': gain = 0.45f; break;
          case '.': break;
          default:
            r_.fault(e.line, "unknown hit '" + std::string(1, c) + "' for " + e.key +
                                 "; a step is x (a hit), X (an accent), o (a soft hit) or . (a rest)");
            fine = false;
            continue;
        }
        if (!within(step + 1, e.line)) return -1;
        if (gain > 0.f) {
          if (!take(1)) return -1;
          notes.push_back({step, 0, true, drum, 0, gain});
        }
        ++step;
      }
    }
    if (!fine) return -1;
    const int length = lengths.begin()->second;
    for (const auto& [drum, steps] : lengths) {
      if (steps == length) continue;
      std::string all;
      for (const auto& [d, n] : lengths) append_word(all, d + " " + std::to_string(n), ", ");
      r_.fault(s_.line, "the drum lines of " + s_.title() + " differ in length (steps: " + all + ")");
      return -1;
    }
    std::stable_sort(notes.begin(), notes.end(),
                     [](const ScoreNote& a, const ScoreNote& b) { return a.step < b.step; });
    return length;
  }

  const Section& s_;
  const Score& score_;
  const Reader& r_;
  int bar_steps_;
  int most_steps_;
  std::size_t& notes_left_;
  int instrument_ = -1;
  int instrument_line_ = 0;
  int lowest_ = -1;
  int lowest_line_ = 0;
  int play_line_ = 0;
  Play play_ = Play::Block;
  int arp_step_ = 1;
  int span_ = 1;
  int repeat_ = 1;
  float gain_ = 1.f;
};

void read_arrangement(const Section& s, const std::vector<Pattern>& patterns, bool bars_known, Score& score,
                      const Reader& r) {
  const long bar_steps = static_cast<long>(score.shape.beats_per_bar) * score.shape.steps_per_beat;
  struct Lane {
    long bars = 0;
    int line = 0;
  };
  std::map<std::string, Lane> lanes;
  bool too_many = false;
  std::string pattern_names;
  for (const Pattern& p : patterns) append_word(pattern_names, p.name);
  if (pattern_names.empty()) pattern_names = "(none)";
  for (const Entry& e : s.entries) {
    if (!valid_name(e.key)) {
      r.fault(e.line, "a lane's name is lower-case letters, digits and _, not '" + e.key + "'");
      continue;
    }
    Lane& lane = lanes[e.key];
    lane.line = e.line;
    for (const std::string& word : split_words(e.value)) {
      const std::size_t star = word.find('*');
      const std::string name = word.substr(0, star);
      int times = 1;
      if (star != std::string::npos) {
        const std::optional<int> n = whole_of(std::string_view(word).substr(star + 1));
        if (!n || !fits_range(kRepeat, *n)) {
          r.fault(e.line, "'" + word + "': the count after '*' is " + range_text(kRepeat));
          continue;
        }
        times = *n;
      }
      if (name == ".") {
        lane.bars += times;
        continue;
      }
      const auto p = std::find_if(patterns.begin(), patterns.end(), [&](const Pattern& q) { return q.name == name; });
      if (p == patterns.end()) {
        r.fault(e.line,
                std::string("unknown pattern '").append(name).append("'; the patterns: ").append(pattern_names));
        continue;
      }
      if (p->steps == 0) continue;  // its own faults are told
      for (int k = 0; k < times; ++k) {
        const long start = lane.bars * bar_steps;
        lane.bars += p->steps / bar_steps;
        if (!bars_known || lane.bars > score.shape.bars) continue;  // told below
        if (score.notes.size() + p->notes.size() > kMostNotes) {
          if (!too_many) r.fault(e.line, "the arrangement places more than " + std::to_string(kMostNotes) + " notes");
          too_many = true;
          continue;
        }
        for (ScoreNote n : p->notes) {
          n.step += start;
          score.notes.push_back(n);
        }
      }
    }
  }
  for (const auto& [name, lane] : lanes)
    if (bars_known && lane.bars > score.shape.bars)
      r.fault(lane.line, "lane '" + name + "' is " + std::to_string(lane.bars) + " bars long; the song is " +
                             std::to_string(score.shape.bars) + " (bars = " + std::to_string(score.shape.bars) + ")");
  // (Only when nothing else was wrong: a fault elsewhere is what left it empty.)
  if (score.notes.empty() && !lanes.empty() && r.faults() == 0) r.fault(s.line, "[arrangement] places no notes");
  if (lanes.empty()) r.fault(s.line, "[arrangement] has no lanes (lane = pattern pattern ...)");
}

}  // namespace

int note_number(std::string_view w) {
  static constexpr std::array<int, 7> kLetters = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (w.size() < 2 || w[0] < 'A' || w[0] > 'G') return -1;
  int n = kLetters[static_cast<std::size_t>(w[0] - 'A')];
  std::size_t at = 1;
  if (w[at] == '#' || w[at] == 'b') {
    n += w[at] == '#' ? 1 : -1;
    ++at;
  }
  if (at + 1 != w.size() || w[at] < '0' || w[at] > '8') return -1;
  return (w[at] - '0' + 1) * 12 + n;
}

ScoreReading read_score(std::string_view text, const std::string& file) {
  ScoreReading out;
  std::vector<Fault> faults;
  const Reader r(faults);
  const std::vector<Section> sections = sections_of(text, r);
  Score& score = out.score;

  std::map<std::string, int> first_line;  // a section's title to the line it was first given on
  for (const Section& s : sections) {
    if (s.kind.empty()) continue;
    const std::string key = s.kind == "drum" ? "[instrument " + s.name + "]" : s.title();
    const auto [it, fresh] = first_line.emplace(key, s.line);
    if (!fresh)
      r.fault(s.line, s.title() + " again; " +
                          (s.kind == "drum" || s.kind == "instrument" ? "an instrument or drum of that name" : "it") +
                          " is on line " + std::to_string(it->second));
  }
  auto first_of = [&](const Section& s) {
    const std::string key = s.kind == "drum" ? "[instrument " + s.name + "]" : s.title();
    return first_line[key] == s.line;
  };

  const auto song = std::find_if(sections.begin(), sections.end(), [](const Section& s) { return s.kind == "song"; });
  bool bars_known = false;
  if (song == sections.end())
    r.fault("no [song] section (tempo = beats per minute, bars = the length of one pass)");
  else
    bars_known = read_song(*song, score, r);
  for (const Section& s : sections) {
    if (s.kind == "instrument" && first_of(s)) score.instruments.push_back(read_instrument(s, r));
    if (s.kind == "drum" && first_of(s)) score.drums.push_back(read_drum(s, r));
  }
  std::vector<Pattern> patterns;
  std::size_t notes_left = kMostNotes;
  const int bars = bars_known ? score.shape.bars : static_cast<int>(kBars.max);
  for (const Section& s : sections)
    if (s.kind == "pattern" && first_of(s)) patterns.push_back(PatternReader(s, score, bars, notes_left, r).read());
  const auto arrangement =
      std::find_if(sections.begin(), sections.end(), [](const Section& s) { return s.kind == "arrangement"; });
  if (arrangement == sections.end())
    r.fault("no [arrangement] section (lane = pattern pattern ...)");
  else
    read_arrangement(*arrangement, patterns, bars_known, score, r);
  std::stable_sort(score.notes.begin(), score.notes.end(),
                   [](const ScoreNote& a, const ScoreNote& b) { return a.step < b.step; });
  // In the order of the text; faults of the whole file last.
  std::stable_sort(faults.begin(), faults.end(), [](const Fault& a, const Fault& b) {
    return (a.line == 0 ? INT_MAX : a.line) < (b.line == 0 ? INT_MAX : b.line);
  });
  for (const Fault& f : faults)
    out.errors.push_back(f.line == 0 ? file + ": " + f.text : file + " line " + std::to_string(f.line) + ": " + f.text);
  return out;
}

}  // namespace sd::music
