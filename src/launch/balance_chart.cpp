// The balance report's chart, drawn with the vector rasteriser: the share of runs won, the
// attempts, the time to win, the stars and the health left by level, a curve of means for each
// skill model in its own colour, with labels in a small dot font of its own.
#include <algorithm>
#include <cmath>
#include <string>

#include "launch/balance.hpp"
#include "platform/raster/canvas.hpp"

namespace sd::launch {
namespace {

using raster::Canvas;
using raster::Color;
using raster::Shape;
using raster::vec2;

constexpr int kWidth = 1280, kHeight = 1320;
constexpr Color kBack = raster::hex(0x0b1020);
constexpr Color kGrid = raster::hex(0x27324f);
constexpr Color kAxis = raster::hex(0x6f7fa8);
constexpr Color kInk = raster::hex(0xe8ecff);
constexpr Color kTime = raster::hex(0x39d0ff);
constexpr Color kTries = raster::hex(0xffb347);
constexpr Color kStars = raster::hex(0xffe066);
constexpr Color kLost = raster::hex(0xff4d6d);
constexpr Color kWon = raster::hex(0x7cf29a);
constexpr Color kHealth = raster::hex(0xd08cff);

// 5 x 7 dots per character, rows from the top; '#' lit.
struct Glyph {
  char c;
  const char* rows[7];
};
constexpr Glyph kFont[] = {
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {'(', {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."}},
    {')', {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."}},
    {'/', {"....#", "...#.", "...#.", "..#..", ".#...", ".#...", "#...."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
};

const Glyph* glyph(char c) {
  for (const Glyph& g : kFont)
    if (g.c == c) return &g;
  return nullptr;
}

// Text with its top-left at (x, y), each dot `dot` pixels; returns the width drawn.
float text(Canvas& cv, float x, float y, const std::string& s, float dot, Color c) {
  const float advance = 6.f * dot;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char ch = (s[i] >= 'a' && s[i] <= 'z') ? static_cast<char>(s[i] - 'a' + 'A') : s[i];
    const Glyph* g = glyph(ch);
    if (!g) continue;
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col)
        if (g->rows[row][col] == '#') {
          const vec2 centre{x + static_cast<float>(i) * advance + (static_cast<float>(col) + 0.5f) * dot,
                            y + (static_cast<float>(row) + 0.5f) * dot};
          cv.fill(Shape::rounded_rect(centre, vec2(dot * 0.45f), dot * 0.15f), c);
        }
  }
  return static_cast<float>(s.size()) * advance;
}

float text_width(const std::string& s, float dot) { return static_cast<float>(s.size()) * 6.f * dot; }

// A round step at or above v for an axis: 1, 2 or 5 times a power of ten.
float nice_ceiling(float v) {
  if (v <= 1.f) return 1.f;
  const float p = std::pow(10.f, std::floor(std::log10(v)));
  for (float m : {1.f, 2.f, 5.f, 10.f})
    if (m * p >= v) return m * p;
  return 10.f * p;
}

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, v == std::floor(v) ? "%.0f" : "%.1f", v);
  return buf;
}

struct Panel {
  float left, top, right, bottom;
  int from, to;
  float top_value;
  float x(int level) const {
    const float slot = (right - left) / static_cast<float>(to - from + 1);
    return left + slot * (static_cast<float>(level - from) + 0.5f);
  }
  float slot() const { return (right - left) / static_cast<float>(to - from + 1); }
  float y(double v) const { return bottom - (bottom - top) * static_cast<float>(std::clamp(v / top_value, 0.0, 1.0)); }
};

void frame_panel(Canvas& cv, const Panel& p, const std::string& title, Color colour, int ticks) {
  text(cv, p.left, p.top - 30.f, title, 3.f, colour);
  for (int k = 0; k <= ticks; ++k) {
    const double v = p.top_value * static_cast<float>(k) / static_cast<float>(ticks);
    const float y = p.y(v);
    cv.fill(Shape::rounded_rect({(p.left + p.right) * 0.5f, y}, {(p.right - p.left) * 0.5f, 0.5f}, 0.f),
            k == 0 ? kAxis : kGrid);
    const std::string label = number(v);
    text(cv, p.left - 10.f - text_width(label, 2.f), y - 7.f, label, 2.f, kAxis);
  }
  const int span = p.to - p.from + 1;
  const int every = span <= 20 ? 1 : span <= 40 ? 2 : 5;
  for (int level = p.from; level <= p.to; ++level) {
    // The first level, then the round ones.
    const bool round = level % every == 0 && level - p.from >= (every + 1) / 2;
    if (level != p.from && !round) continue;
    const std::string label = std::to_string(level);
    text(cv, p.x(level) - text_width(label, 2.f) * 0.5f, p.bottom + 8.f, label, 2.f, kAxis);
  }
}

// The mean of one figure per level over a model's runs (`has` false where no run gave one).
struct Curve {
  std::vector<double> mean;
  std::vector<bool> has;
};

template <class Get>
Curve curve(const std::vector<CampaignRecord>& runs, int from, int to, bool won_only, Get get) {
  const std::size_t n = static_cast<std::size_t>(to) - static_cast<std::size_t>(from) + 1;
  std::vector<double> sum(n, 0.0);
  std::vector<int> count(n, 0);
  for (const CampaignRecord& c : runs)
    for (const LevelRecord& r : c.levels) {
      if (r.level < from || r.level > to || (won_only && !r.won)) continue;
      const auto i = static_cast<std::size_t>(r.level - from);
      sum[i] += get(r);
      ++count[i];
    }
  Curve out{std::vector<double>(n, 0.0), std::vector<bool>(n, false)};
  for (std::size_t i = 0; i < n; ++i)
    if (count[i] > 0) {
      out.mean[i] = sum[i] / count[i];
      out.has[i] = true;
    }
  return out;
}

double highest(const std::vector<Curve>& curves, double floor) {
  double top = floor;
  for (const Curve& c : curves)
    for (std::size_t i = 0; i < c.mean.size(); ++i)
      if (c.has[i]) top = std::max(top, c.mean[i]);
  return top;
}

// A model's curve: a line through the levels it has a figure for, a dot on each.
void draw_curve(Canvas& cv, const Panel& p, const Curve& c, Color colour) {
  const float dot = std::clamp(p.slot() * 0.18f, 2.f, 4.f);
  for (int level = p.from; level <= p.to; ++level) {
    const auto i = static_cast<std::size_t>(level - p.from);
    if (!c.has[i]) continue;
    const vec2 at{p.x(level), p.y(c.mean[i])};
    if (i > 0 && c.has[i - 1]) cv.fill(Shape::capsule({p.x(level - 1), p.y(c.mean[i - 1])}, at, 1.6f), colour);
    cv.fill(Shape::circle(at, dot), colour);
  }
}

constexpr Color kModelColours[] = {kTries, kTime, kWon, kHealth, kStars, kLost};

}  // namespace

Image balance_chart(const std::vector<BalanceEntry>& entries, int from, int to) {
  Canvas cv(kWidth, kHeight);
  cv.clear(kBack);
  to = std::max(from, to);
  std::size_t runs = 0;
  for (const BalanceEntry& e : entries) runs = std::max(runs, e.runs.size());
  text(cv, 90.f, 24.f,
       "BALANCE  LEVELS " + std::to_string(from) + "-" + std::to_string(to) + "  " + std::to_string(runs) +
           (runs == 1 ? " RUN" : " RUNS") + " A MODEL",
       4.f, kInk);
  // The legend: each model's name in its curve's colour.
  float x = 90.f;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Color c = kModelColours[i % std::size(kModelColours)];
    cv.fill(Shape::capsule({x, 77.f}, {x + 28.f, 77.f}, 2.f), c);
    x += 40.f + text(cv, x + 38.f, 67.f, entries[i].label(), 3.f, c) + 30.f;
  }

  struct Figure {
    const char* title;
    bool won_only;
    double (*get)(const LevelRecord&);
  };
  const Figure figures[] = {
      {"SHARE OF RUNS WON BY LEVEL", false, [](const LevelRecord& r) { return r.won ? 1.0 : 0.0; }},
      {"ATTEMPTS BY LEVEL", false, [](const LevelRecord& r) { return static_cast<double>(r.attempts); }},
      {"TIME TO WIN (SECONDS) BY LEVEL", true, [](const LevelRecord& r) { return r.time_s; }},
      {"STARS BY LEVEL", true, [](const LevelRecord& r) { return static_cast<double>(r.stars); }},
      {"HEALTH LEFT AT THE LAST KILL BY LEVEL", true, [](const LevelRecord& r) { return r.health_left; }},
  };
  float top = 150.f;
  constexpr float kHeightOf = 160.f, kGap = 66.f;
  for (const Figure& f : figures) {
    std::vector<Curve> curves;
    curves.reserve(entries.size());
    for (const BalanceEntry& e : entries) curves.push_back(curve(e.runs, from, to, f.won_only, f.get));
    const std::string title = f.title;
    double ceiling = 1.0;
    int ticks = 5;
    if (title.rfind("STARS", 0) == 0) {
      ceiling = 3.0;
      ticks = 3;
    } else if (title.rfind("ATTEMPTS", 0) == 0) {
      ceiling = std::ceil(highest(curves, 3.0));
      ticks = static_cast<int>(ceiling);
    } else if (title.rfind("SHARE", 0) != 0) {
      ceiling = nice_ceiling(static_cast<float>(highest(curves, 1.0)));
    }
    Panel p{90.f, top, kWidth - 40.f, top + kHeightOf, from, to, static_cast<float>(ceiling)};
    frame_panel(cv, p, title, kInk, ticks);
    for (std::size_t i = 0; i < curves.size(); ++i)
      draw_curve(cv, p, curves[i], kModelColours[i % std::size(kModelColours)]);
    top += kHeightOf + kGap;
  }
  text(cv, kWidth - 40.f - text_width("LEVEL", 2.f), kHeight - 22.f, "LEVEL", 2.f, kAxis);
  return cv.to_image();
}

}  // namespace sd::launch
