#include "scorecard.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace sd::bench {

namespace {

std::map<std::string, double>& figures() {
  // Built on the first call, so a figure can be recorded even during static initialisation. The
  // map has no lock: calls from several threads must be serialised by the caller.
  static std::map<std::string, double> f;
  return f;
}

// Keeps a missing figure apart from a measured 0, which is the passing value for the allocation
// goal.
std::optional<double> get(const std::string& key) {
  double v = 0.0;
  if (!recorded(key, &v)) return std::nullopt;
  return v;
}

struct Line {
  std::string goal;
  std::string figure;  // empty: not measured
  double ratio = 0.0;  // figure over the limit; below 1 is better for a ceiling, above 1 for a floor
  bool has_ratio = false;
  bool met = false;
};

// Every argument travels as a double, so `fmt` must use floating conversions, even for counts
// (`%.0f`). Surplus arguments are ignored, and text beyond 159 characters is cut.
std::string format(const char* fmt, double a, double b = 0.0, double c = 0.0) {
  char buf[160];
  std::snprintf(buf, sizeof buf, fmt, a, b, c);
  return buf;
}

// A ceiling: met when the figure is at most the limit.
Line ceiling(std::string goal, std::optional<double> v, double limit, const char* fmt) {
  Line l{std::move(goal)};
  if (!v) return l;
  l.figure = format(fmt, *v);
  l.ratio = *v / limit;
  l.has_ratio = true;
  l.met = *v <= limit;
  return l;
}

std::vector<Line> lines() {
  using namespace keys;
  std::vector<Line> out;

  {
    // Real time over the median frame: 2,000x is a median frame of 8.3 us.
    Line l{"heaviest measured level (the card names it) headless >= 2,000x real time"};
    if (const auto v = get(kHeaviestMedianUs); v && *v > 0.0) {
      const auto which = get(kHeaviestLevel);
      const double times = 1e6 / 60.0 / *v;
      l.figure = format("%.0fx (median %.1f us, ", times, *v) +
                 (which && *which > 0.0 ? format("level %.0f)", *which) : std::string("endless)"));
      l.ratio = times / 2000.0;
      l.has_ratio = true;
      l.met = times >= 2000.0;
    }
    out.push_back(l);
  }

  out.push_back(ceiling("10,000 live enemy bullets with collisions: frame <= 2 ms", get(stress_median_ms(10000)), 2.0,
                        "%.2f ms"));

  {
    const auto a = get(stress_median_ms(2000)), b = get(stress_median_ms(10000));
    std::optional<double> growth;
    if (a && b && *a > 0.0) growth = *b / *a;
    out.push_back(ceiling("enemy bullets 2,000 -> 10,000: frame grows <= 5.5x", growth, 5.5, "%.2fx"));
  }

  out.push_back(ceiling("100,000 live enemy bullets with collisions: frame <= 8 ms", get(stress_median_ms(100000)), 8.0,
                        "%.2f ms"));

  {
    const auto a = get(stress_median_ms(10000)), b = get(stress_median_ms(100000));
    std::optional<double> growth;
    if (a && b && *a > 0.0) growth = *b / *a;
    out.push_back(ceiling("enemy bullets 10,000 -> 100,000: frame grows <= 11x", growth, 11.0, "%.2fx"));
  }

  {
    // The game's marginal cost per bullet (the frame at N less the frame without bullets, over N)
    // against the kernel's cost per bullet at the same N; the worst count is shown.
    Line l{"per-bullet cost <= 20x the plain kernel at every N from 1k to 100k"};
    const auto base = get(stress_median_ms(0));
    double worst = -1.0;
    int worst_n = 0;
    double worst_game = 0.0, worst_kernel = 0.0;
    std::size_t counts = 0, measured = 0;
    for (int n : kStressCounts) {
      ++counts;
      const auto s = get(stress_median_ms(n)), k = get(kernel_ns_per_bullet(n));
      if (!base || !s || !k || *k <= 0.0) continue;
      ++measured;
      const double game_ns = std::max(0.0, (*s - *base) * 1e6 / n);
      const double r = game_ns / *k;
      if (r > worst) {
        worst = r;
        worst_n = n;
        worst_game = game_ns;
        worst_kernel = *k;
      }
    }
    if (worst >= 0.0) {
      l.figure = format("%.1fx at N=%.0f", worst, worst_n) + format(" (%.0f vs %.1f ns)", worst_game, worst_kernel);
      l.ratio = worst / 20.0;
      l.has_ratio = true;
      // Every count must have been measured for the goal to be met.
      l.met = worst <= 20.0 && measured == counts;
      if (measured != counts) l.figure += format(", %.0f of %.0f counts", double(measured), double(counts));
    }
    out.push_back(l);
  }

  {
    // Met only when the replays used every gun, the shield, the ultimate and a boss.
    Line l{"0 heap allocations per steady frame over replays using every gun, item and a boss"};
    if (const auto v = get(kReplayAllocsPerSteadyFrame)) {
      const auto covered = get(kReplayCoverage);
      const bool all = covered && *covered > 0.0;
      l.figure = format("%.3f per steady frame", *v) + (all ? "" : " (not all used)");
      l.met = *v == 0.0 && all;
    }
    out.push_back(l);
  }

  out.push_back(ceiling("the first frame of a level scene <= 5 ms", get(kLevelFirstFrameMs), 5.0, "%.1f ms"));

  {
    // The window lines, measured before the drawer copied frames and blended them itself (SDL's
    // triangles for every batch): level 57 51 % of a core, endless 53 %; 3,000 real bullets
    // 35.5 fps; the level's first window frame 12.4 ms of processor time.
    Line l = ceiling("heaviest measured level in the window at 60 fps: <= 25 % of a core",
                     get(kWindowHeaviestCorePercent), 25.0, "%.1f %%");
    if (const auto which = get(kWindowHeaviestLevel); which && !l.figure.empty())
      l.figure += *which == 0.0 ? std::string(" (endless)") : format(" (level %.0f)", *which);
    out.push_back(l);
  }

  {
    Line l{"3,000 real-art bullets in the window >= 60 fps"};
    if (const auto v = get(kWindowRealBullets3000Fps)) {
      l.figure = format("%.1f fps", *v);
      l.ratio = *v / 60.0;
      l.has_ratio = true;
      l.met = *v >= 60.0;
    }
    out.push_back(l);
  }

  out.push_back(ceiling("the level's first window frame <= 16.7 ms", get(kWindowLevelFirstFrameMs), 16.7, "%.1f ms"));

  out.push_back(
      ceiling("cold first start to first frame <= 300 ms, in the window", get(kColdLaunchMs), 300.0, "%.0f ms"));
  out.push_back(ceiling("cold first start: peak memory <= 150 MB", get(kColdPeakMemoryMb), 150.0, "%.0f MB"));
  {
    Line l = ceiling("warm start to first frame <= 100 ms, in the window", get(kWarmLaunchMs), 100.0, "%.0f ms");
    if (const auto peak = get(kWarmPeakMemoryMb); peak && !l.figure.empty())
      l.figure += format(" (peak %.0f MB)", *peak);
    out.push_back(l);
  }
  out.push_back(ceiling("main menu in the window at 60 fps: <= 10 % of a core", get(kMenuCpuPercent), 10.0,
                        "%.1f %% (before: 55-58 %%)"));
  out.push_back(ceiling("paused and unfocused in the window: <= 3 % of a core", get(kPausedUnfocusedCpuPercent), 3.0,
                        "%.1f %% (before: 69 %%)"));
  return out;
}

}  // namespace

namespace keys {
std::string stress_median_ms(int n) { return "stress." + std::to_string(n) + ".median_ms"; }
std::string kernel_ns_per_bullet(int n) { return "kernel." + std::to_string(n) + ".ns_per_bullet"; }
}  // namespace keys

void record(const std::string& key, double value) { figures()[key] = value; }

bool recorded(const std::string& key, double* value) {
  const auto it = figures().find(key);
  if (it == figures().end()) return false;
  // A null `value` asks only whether the key exists; for an unknown key the caller's variable is
  // left untouched.
  if (value) *value = it->second;
  return true;
}

void print_scorecard(std::FILE* out) {
  const std::vector<Line> all = lines();
  std::size_t width = 4;
  for (const Line& l : all) width = std::max(width, l.goal.size());
  int met = 0, measured = 0;
  std::fprintf(out, "\nScorecard (ratio: the figure over its limit)\n");
  std::fprintf(out, "%-*s  %-34s %7s  %s\n", static_cast<int>(width), "goal", "measured", "ratio", "result");
  for (const Line& l : all) {
    const bool has = !l.figure.empty();
    measured += has ? 1 : 0;
    met += has && l.met ? 1 : 0;
    const std::string ratio = l.has_ratio ? format("%.2f", l.ratio) : "-";
    std::fprintf(out, "%-*s  %-34s %7s  %s\n", static_cast<int>(width), l.goal.c_str(),
                 has ? l.figure.c_str() : "not measured", has ? ratio.c_str() : "-",
                 has ? (l.met ? "met" : "NOT MET") : "-");
  }
  std::fprintf(out, "%d of %zu goals met, %zu not measured\n", met, all.size(),
               all.size() - static_cast<std::size_t>(measured));
}

}  // namespace sd::bench
