#include "play/level_script.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

#include "platform/storage/resources.hpp"

namespace sd {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The whole piece must be one number: " +7\r" gives 7, while "7x", "7 8" and an empty piece give
// nothing.
std::optional<int> to_int(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // from_chars accepts a minus sign itself, so without this test "+-7" would pass as -7.
  if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
  // Read the magnitude wide so that -2147483648 fits.
  long long magnitude = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
  // The first test catches a magnitude too big for long long, the second any characters left after
  // the digits.
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  const long long v = negative ? -magnitude : magnitude;
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int>(v);
}

}  // namespace

std::string level_script_name(int number) { return "level" + std::to_string(number); }

// For "1,2-3,x-4" the wave 1,2 is appended, the 3 is dropped with its unfinished wave, and the
// result is wave 1, value 1, both counted from 0. The indexes count this call's pieces, not what
// `waves` already held.
ScriptRead read_level_script(std::string_view text, LevelScript& waves) {
  ScriptRead r;
  std::size_t wave_index = 0;
  for (;;) {
    const std::size_t dash = text.find('-');
    // Without a further '-', `dash` is npos and substr takes all the rest, so the last wave needs
    // no case of its own.
    std::string_view piece = text.substr(0, dash);
    std::vector<int> wave;
    std::size_t value_index = 0;
    for (;;) {
      const std::size_t comma = piece.find(',');
      const std::optional<int> v = to_int(piece.substr(0, comma));
      if (!v) {
        r.complete = false;
        r.wave = wave_index;
        r.value = value_index;
        return r;
      }
      wave.push_back(*v);
      ++value_index;
      if (comma == std::string_view::npos) break;
      piece.remove_prefix(comma + 1);
    }
    // Reached only when every value of the wave was read, so a stored wave is never partial or
    // empty.
    waves.push_back(std::move(wave));
    ++wave_index;
    if (dash == std::string_view::npos) break;
    text.remove_prefix(dash + 1);
  }
  return r;
}

bool load_level_script(Resources& resources, int number, LevelScript& waves) {
  waves.clear();
  const std::optional<std::string> text = resources.text(level_script_name(number));
  if (!text) return false;
  read_level_script(*text, waves);
  // True means the resource was found, even if its text broke off before the first wave was
  // complete.
  return true;
}

ScriptCheck check_level_script(std::string_view text) {
  ScriptCheck c;
  LevelScript waves;
  const ScriptRead read = read_level_script(text, waves);
  c.waves = waves.size();
  for (const auto& w : waves) c.enemies += w.size();
  // Only the first fault is kept, so the order of the checks decides which one is told; a reading
  // error comes before faults in the values.
  auto fault = [&](std::string why) {
    if (c.ok) c.fault = std::move(why);
    c.ok = false;
  };
  if (!read.complete)
    fault("wave " + std::to_string(read.wave + 1) + ", value " + std::to_string(read.value + 1) +
          " is not an integer (reading stops there)");
  if (waves.empty()) fault("no waves");
  for (std::size_t w = 0; w < waves.size(); ++w) {
    const auto& wave = waves[w];
    // Value j flies path j, so a wave of 9 would ask for a ninth path where there are 8. Waves of
    // 3 or 4 use other groups and skip this test.
    if (group_pair(wave.size()) == 2 && wave.size() > kOtherGroupPaths)
      fault("wave " + std::to_string(w + 1) + " has " + std::to_string(wave.size()) + " enemies; groups 4 and 5 have " +
            std::to_string(kOtherGroupPaths) + " paths");
    for (std::size_t j = 0; j < wave.size(); ++j)
      if (wave[j] < kMinEnemyValue || wave[j] > kMaxEnemyValue)
        fault("wave " + std::to_string(w + 1) + ", value " + std::to_string(j + 1) + " is " + std::to_string(wave[j]) +
              ", outside " + std::to_string(kMinEnemyValue) + " to " + std::to_string(kMaxEnemyValue));
  }
  return c;
}

const LevelScript* LevelScripts::find(Resources& resources, int number) {
  for (const Kept& k : kept_)
    if (k.number == number) return k.found ? &k.waves : nullptr;
  Kept& k = kept_.emplace_back();
  k.number = number;
  k.found = load_level_script(resources, number, k.waves);
  // Room for a load of the largest script read so far, made now (when a script is first read)
  // rather than by a load in play.
  most_waves_ = std::max(most_waves_, k.waves.size());
  for (const std::vector<int>& wave : k.waves) widest_wave_ = std::max(widest_wave_, wave.size());
  spare_.reserve(2 * most_waves_);
  while (spare_.size() < most_waves_) spare_.emplace_back().reserve(widest_wave_);
  for (std::vector<int>& wave : spare_) wave.reserve(widest_wave_);
  return k.found ? &k.waves : nullptr;
}

bool LevelScripts::load(Resources& resources, int number, LevelScript& waves) {
  while (!waves.empty()) {
    spare_.push_back(std::move(waves.back()));
    waves.pop_back();
  }
  const LevelScript* script = find(resources, number);
  if (!script) return false;
  waves.reserve(most_waves_);
  for (const std::vector<int>& wave : *script) {
    if (spare_.empty()) {
      waves.push_back(wave);
      continue;
    }
    waves.push_back(std::move(spare_.back()));
    spare_.pop_back();
    waves.back().assign(wave.begin(), wave.end());
  }
  return true;
}

// Stops at the first gap: with scripts 1, 2 and 4 the result is 2.
int last_level_script(Resources& resources) {
  int n = 0;
  while (n < INT32_MAX && resources.has(level_script_name(n + 1))) ++n;
  return n;
}

LevelLoad load_and_check_level(Resources& resources, int number, LevelScript& waves) {
  waves.clear();
  LevelLoad load;
  const std::string name = level_script_name(number);
  std::string why;
  const std::optional<std::string> text = resources.text(name, &why);
  if (!text) {
    // The text could not be had, so a second query tells a resource that exists but fails to read
    // from one that is absent.
    load.status = resources.has(name) ? LevelLoad::Status::Unreadable : LevelLoad::Status::Missing;
    load.fault = why;
    return load;
  }
  read_level_script(*text, waves);
  const ScriptCheck check = check_level_script(*text);
  load.fault = check.fault;
  // A fault alone leaves the status Ok; only a script without a single complete wave becomes
  // unplayable.
  if (waves.empty()) load.status = LevelLoad::Status::NoWaves;
  return load;
}

int check_all_levels(Resources& resources, std::FILE* out) {
  int faults = 0;
  for (int n = 1; n <= kLevelCount; ++n) {
    const std::string name = level_script_name(n);
    const std::optional<std::string> text = resources.text(name);
    if (!text) {
      std::fprintf(out, "%s: FAULT: no such resource in %s\n", name.c_str(),
                   resources.folder().empty() ? "(no asset folder)" : resources.folder().c_str());
      ++faults;
      // A missing script counts as one fault and the run goes on, so one call reports on all the
      // levels.
      continue;
    }
    const ScriptCheck c = check_level_script(*text);
    if (c.ok) {
      std::fprintf(out, "%s: ok, %zu waves, %zu enemies\n", name.c_str(), c.waves, c.enemies);
    } else {
      std::fprintf(out, "%s: FAULT: %s\n", name.c_str(), c.fault.c_str());
      ++faults;
    }
  }
  return faults;
}

}  // namespace sd
