#include "content/sfx/sfx.hpp"

#include "platform/synth/synth.hpp"

namespace sd::content {

namespace {
using synth::Envelope;
using synth::note_hz;
using synth::Sweep;
using synth::Track;
using synth::Voice;
using synth::Wave;

Voice voice(Wave w, float start, float length, Sweep pitch, float gain, Envelope env) {
  Voice v;
  v.wave = w;
  v.start = start;
  v.length = length;
  v.pitch = pitch;
  v.gain = gain;
  v.envelope = env;
  return v;
}

// A short bell-like note: a tone with a quieter octave above.
void bell(Track& t, float start, float length, float hz, float gain) {
  t.add(voice(Wave::Sine, start, length, Sweep::constant(hz), gain, {0.003f, length * 0.9f, 0.f, 0.02f, 2.f}));
  t.add(voice(Wave::Triangle, start, length * 0.6f, Sweep::constant(hz * 2.f), gain * 0.3f,
              {0.002f, length * 0.5f, 0.f, 0.02f, 2.f}));
}

// A chip-style note: a square wave with a little vibrato.
void chip(Track& t, float start, float length, float hz, float gain, float duty = 0.25f) {
  Voice v = voice(Wave::Square, start, length, Sweep::constant(hz), gain, {0.004f, 0.06f, 0.6f, 0.04f, 1.5f});
  v.duty = duty;
  v.vibrato_hz = 6.f;
  v.vibrato_depth = 0.08f;
  v.cutoff = Sweep{5000.f, 2500.f, true};
  t.add(v);
}

// The ship's shot: a soft, rounded puff in the low middle that drops a few semitones. It sounds
// many times a second for minutes on end, so it stays quiet and keeps clear of the bright
// highs that tire the ear: a triangle and a sine an octave down, both filtered low.
Pcm danplayer() {
  Track t(0.08f);
  Voice body = voice(Wave::Triangle, 0.f, 0.08f, {440.f, 260.f, true}, 0.6f, {0.004f, 0.066f, 0.f, 0.012f, 1.6f});
  body.cutoff = {1800.f, 900.f, true};
  t.add(body);
  t.add(voice(Wave::Sine, 0.f, 0.075f, {220.f, 140.f, true}, 0.5f, {0.004f, 0.06f, 0.f, 0.012f, 1.8f}));
  t.lowpass(2400.f);
  t.highpass(90.f);
  return t.to_pcm(0.42f);
}

Pcm danenemy() {  // an enemy volley: a lower, buzzing whoop
  Track t(0.22f);
  Voice buzz = voice(Wave::Saw, 0.f, 0.22f, {560.f, 140.f, true}, 0.5f, {0.004f, 0.18f, 0.1f, 0.03f, 1.5f});
  buzz.cutoff = {3200.f, 500.f, true};
  t.add(buzz);
  t.add(voice(Wave::Triangle, 0.f, 0.2f, {280.f, 70.f, true}, 0.4f, {0.004f, 0.16f, 0.f, 0.03f, 1.5f}));
  return t.to_pcm(0.7f);
}

Pcm enemydie() {  // a crisp explosion with a thump
  Track t(0.6f);
  Voice blast = voice(Wave::Noise, 0.f, 0.6f, {7000.f, 600.f, true}, 0.8f, {0.002f, 0.5f, 0.f, 0.08f, 2.2f});
  blast.cutoff = {6000.f, 250.f, true};
  blast.seed = 7;
  t.add(blast);
  t.add(voice(Wave::Sine, 0.f, 0.32f, {160.f, 38.f, true}, 0.9f, {0.002f, 0.28f, 0.f, 0.03f, 1.6f}));
  return t.to_pcm(0.85f);
}

Pcm playerdie() {  // the ship destroyed: a long roar falling away, with an echo
  Track t(1.4f);
  Voice roar = voice(Wave::Noise, 0.f, 1.1f, {5000.f, 150.f, true}, 0.8f, {0.003f, 1.f, 0.f, 0.1f, 1.6f});
  roar.cutoff = {5000.f, 180.f, true};
  roar.seed = 11;
  t.add(roar);
  Voice fall = voice(Wave::Saw, 0.f, 0.9f, {420.f, 40.f, true}, 0.35f, {0.005f, 0.8f, 0.f, 0.1f, 1.2f});
  fall.cutoff = {2500.f, 200.f, true};
  t.add(fall);
  t.add(voice(Wave::Sine, 0.f, 0.6f, {110.f, 28.f, true}, 1.f, {0.003f, 0.55f, 0.f, 0.05f, 1.4f}));
  t.echo(0.14f, 0.3f);
  return t.to_pcm(0.85f);
}

Pcm ready() {  // the level begins: a rising three-note call and a held top note
  Track t(0.75f);
  const float notes[] = {note_hz(3.f), note_hz(7.f), note_hz(10.f)};  // C5 E5 G5
  for (int i = 0; i < 3; ++i) chip(t, 0.1f * static_cast<float>(i), 0.09f, notes[i], 0.4f);
  chip(t, 0.3f, 0.42f, note_hz(15.f), 0.45f, 0.5f);  // C6
  bell(t, 0.3f, 0.45f, note_hz(15.f), 0.25f);
  return t.to_pcm(0.7f);
}

Pcm star() {  // a score star: a two-note sparkle
  Track t(0.3f);
  bell(t, 0.f, 0.09f, note_hz(14.f), 0.5f);    // B5
  bell(t, 0.06f, 0.24f, note_hz(19.f), 0.6f);  // E6
  return t.to_pcm(0.65f);
}

Pcm button() {  // a short, soft click
  Track t(0.07f);
  t.add(voice(Wave::Sine, 0.f, 0.05f, {1900.f, 900.f, true}, 0.6f, {0.001f, 0.045f, 0.f, 0.004f, 2.5f}));
  Voice tick = voice(Wave::Noise, 0.f, 0.012f, Sweep::constant(0.f), 0.35f, {0.0005f, 0.01f, 0.f, 0.001f, 2.f});
  tick.seed = 3;
  t.add(tick);
  t.highpass(300.f);
  return t.to_pcm(0.55f);
}

Pcm ulti() {  // the ultimate: a rising charge that bursts
  Track t(1.2f);
  Voice charge = voice(Wave::Saw, 0.f, 0.8f, {90.f, 1400.f, true}, 0.45f, {0.25f, 0.5f, 0.7f, 0.06f, 1.f});
  charge.cutoff = {300.f, 7000.f, true};
  charge.vibrato_hz = 9.f;
  charge.vibrato_depth = 0.3f;
  t.add(charge);
  Voice swell = voice(Wave::Noise, 0.f, 0.85f, Sweep::constant(0.f), 0.25f, {0.7f, 0.1f, 0.5f, 0.05f, 1.f});
  swell.cutoff = {800.f, 9000.f, true};
  swell.seed = 5;
  t.add(swell);
  Voice burst = voice(Wave::Noise, 0.8f, 0.4f, {8000.f, 1000.f, true}, 0.7f, {0.002f, 0.35f, 0.f, 0.05f, 2.f});
  burst.cutoff = {9000.f, 600.f, true};
  t.add(burst);
  bell(t, 0.8f, 0.38f, note_hz(22.f), 0.3f);
  t.echo(0.09f, 0.25f);
  return t.to_pcm(0.85f);
}

Pcm eat() {  // a weapon pickup: a quick rising arpeggio
  Track t(0.32f);
  const float steps[] = {7.f, 11.f, 14.f, 19.f};  // E5 G#5 B5 E6
  for (int i = 0; i < 4; ++i)
    chip(t, 0.055f * static_cast<float>(i), i == 3 ? 0.15f : 0.07f, note_hz(steps[i]), 0.4f, 0.5f);
  return t.to_pcm(0.65f);
}

Pcm win() {  // the level won: a fanfare up to a ringing major chord
  Track t(1.7f);
  const float run[] = {3.f, 7.f, 10.f, 15.f};  // C5 E5 G5 C6
  for (int i = 0; i < 4; ++i) {
    chip(t, 0.13f * static_cast<float>(i), 0.12f, note_hz(run[i]), 0.35f);
    bell(t, 0.13f * static_cast<float>(i), 0.2f, note_hz(run[i]), 0.2f);
  }
  for (float n : {15.f, 19.f, 22.f}) {  // C6 E6 G6 held
    chip(t, 0.52f, 0.9f, note_hz(n), 0.22f, 0.5f);
    bell(t, 0.52f, 1.1f, note_hz(n), 0.22f);
  }
  t.echo(0.18f, 0.25f);
  return t.to_pcm(0.75f);
}

// A boss coming in: an alarm that wails up and down twice, a square and a sine an octave below
// swinging together five semitones either side of G4, filtered so that it calls without shrieking.
Pcm boss_warning() {
  Track t(1.5f);
  const Envelope held{0.04f, 0.1f, 0.85f, 0.25f, 1.f};
  Voice wail = voice(Wave::Square, 0.f, 1.5f, Sweep::constant(note_hz(-2.f)), 0.45f, held);
  wail.duty = 0.5f;
  wail.vibrato_hz = 4.f / 3.f;  // two swings in the 1.5 s
  wail.vibrato_depth = 5.f;
  wail.cutoff = Sweep::constant(2200.f);
  t.add(wail);
  Voice under = voice(Wave::Sine, 0.f, 1.5f, Sweep::constant(note_hz(-14.f)), 0.5f, held);
  under.vibrato_hz = wail.vibrato_hz;
  under.vibrato_depth = wail.vibrato_depth;
  t.add(under);
  return t.to_pcm(0.75f);
}

// A purchase: a bright coin chime, E6 and then B6 held with a faint E7 above it.
Pcm bought() {
  Track t(0.5f);
  bell(t, 0.f, 0.12f, note_hz(19.f), 0.5f);    // E6
  bell(t, 0.07f, 0.4f, note_hz(26.f), 0.6f);   // B6
  bell(t, 0.07f, 0.3f, note_hz(31.f), 0.15f);  // E7
  return t.to_pcm(0.7f);
}

// A purchase refused: two low, soft buzzes on D3, their edges filtered away.
Pcm refused() {
  Track t(0.27f);
  for (int i = 0; i < 2; ++i) {
    Voice buzz = voice(Wave::Saw, 0.13f * static_cast<float>(i), 0.1f, Sweep::constant(note_hz(-31.f)), 0.5f,
                       {0.006f, 0.03f, 0.7f, 0.03f, 1.2f});
    buzz.cutoff = Sweep::constant(700.f);
    t.add(buzz);
  }
  return t.to_pcm(0.6f);
}

// A locked level tapped: a dull, short knock, a low thump with a muffled tap on top.
Pcm locked_level() {
  Track t(0.12f);
  t.add(voice(Wave::Sine, 0.f, 0.1f, {190.f, 110.f, true}, 0.8f, {0.001f, 0.08f, 0.f, 0.012f, 2.5f}));
  Voice tap = voice(Wave::Noise, 0.f, 0.025f, Sweep::constant(0.f), 0.3f, {0.0008f, 0.02f, 0.f, 0.004f, 2.f});
  tap.cutoff = Sweep::constant(1200.f);
  tap.seed = 9;
  t.add(tap);
  return t.to_pcm(0.7f);
}

struct Limit {
  std::string_view name;
  int voices;
};
// A shot or a blast in a burst of them takes a few voices; the effects that mark one moment
// take one, so a second start replaces the first rather than doubling it.
constexpr Limit kVoiceLimits[] = {
    {"Danplayer", 3},   {"Danenemy", 4}, {"enemydie", 4}, {"playerdie", 1},   {"Ready", 1},
    {"star", 3},        {"button", 2},   {"ulti", 1},     {"eat", 2},         {"Win", 1},
    {"BossWarning", 1}, {"Bought", 2},   {"Refused", 2},  {"LockedLevel", 2},
};
}  // namespace

Pcm synthesise_sound(std::string_view name) {
  if (name == "Danplayer") return danplayer();
  if (name == "Danenemy") return danenemy();
  if (name == "enemydie") return enemydie();
  if (name == "playerdie") return playerdie();
  if (name == "Ready") return ready();
  if (name == "star") return star();
  if (name == "button") return button();
  if (name == "ulti") return ulti();
  if (name == "eat") return eat();
  if (name == "Win") return win();
  if (name == "BossWarning") return boss_warning();
  if (name == "Bought") return bought();
  if (name == "Refused") return refused();
  if (name == "LockedLevel") return locked_level();
  return {};
}

std::vector<NamedSound> build_sounds() {
  std::vector<NamedSound> all;
  all.reserve(kSoundNames.size());
  for (std::string_view n : kSoundNames) all.push_back({std::string(n), synthesise_sound(n)});
  return all;
}

int voice_limit_of(std::string_view name) {
  for (const Limit& l : kVoiceLimits)
    if (l.name == name) return l.voices;
  return 0;
}

}  // namespace sd::content
