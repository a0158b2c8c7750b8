// The balance report's chart, drawn with the vector rasteriser: time to win, attempts, stars,
// the share of runs won and the health left by level, every run a dot and the mean a bar, with
// labels in a small dot font of its own; the title names the pilot's skill model.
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

struct Sample {
  bool played = false;
  double sum = 0.0;
  int count = 0;
  std::vector<double> values;
};

template <class Get>
std::vector<Sample> samples(const std::vector<CampaignRecord>& runs, int from, int to, bool won_only, Get get) {
  std::vector<Sample> out(static_cast<std::size_t>(to - from + 1));
  for (const CampaignRecord& c : runs)
    for (const LevelRecord& r : c.levels) {
      if (r.level < from || r.level > to) continue;
      Sample& s = out[static_cast<std::size_t>(r.level - from)];
      s.played = true;
      if (won_only && !r.won) continue;
      const double v = get(r);
      s.sum += v;
      ++s.count;
      s.values.push_back(v);
    }
  return out;
}

void bars_and_dots(Canvas& cv, const Panel& p, const std::vector<Sample>& s, Color colour) {
  const float half = std::max(1.5f, p.slot() * 0.32f);
  for (int level = p.from; level <= p.to; ++level) {
    const Sample& v = s[static_cast<std::size_t>(level - p.from)];
    if (v.count == 0) continue;
    const float x = p.x(level);
    const float top = p.y(v.sum / v.count);
    if (p.bottom - top > 0.5f)
      cv.fill(Shape::rounded_rect({x, (top + p.bottom) * 0.5f}, {half, (p.bottom - top) * 0.5f}, std::min(half, 3.f)),
              colour, raster::Blend::Over, 0.55f);
    for (double d : v.values) cv.fill(Shape::circle({x, p.y(d)}, std::clamp(half * 0.45f, 2.f, 5.f)), kInk);
  }
}

// Levels played but never won: a red cross at the panel's top.
void lost_marks(Canvas& cv, const Panel& p, const std::vector<CampaignRecord>& runs) {
  for (int level = p.from; level <= p.to; ++level) {
    bool played = false, lost = false;
    for (const CampaignRecord& c : runs)
      for (const LevelRecord& r : c.levels)
        if (r.level == level) {
          played = true;
          lost = lost || !r.won;
        }
    if (!played || !lost) continue;
    const float x = p.x(level), y = p.top + 8.f, k = std::clamp(p.slot() * 0.3f, 3.f, 7.f);
    cv.fill(Shape::capsule({x - k, y - k}, {x + k, y + k}, 1.6f), kLost);
    cv.fill(Shape::capsule({x - k, y + k}, {x + k, y - k}, 1.6f), kLost);
  }
}

}  // namespace

Image balance_chart(const std::vector<CampaignRecord>& runs, int from, int to, const std::string& pilot) {
  Canvas cv(kWidth, kHeight);
  cv.clear(kBack);
  to = std::max(from, to);
  text(cv, 90.f, 24.f,
       "BALANCE  PILOT " + pilot + "  LEVELS " + std::to_string(from) + "-" + std::to_string(to) + "  " +
           std::to_string(runs.size()) + (runs.size() == 1 ? " RUN" : " RUNS"),
       4.f, kInk);

  const auto time = samples(runs, from, to, true, [](const LevelRecord& r) { return r.time_s; });
  const auto tries =
      samples(runs, from, to, false, [](const LevelRecord& r) { return static_cast<double>(r.attempts); });
  const auto stars = samples(runs, from, to, true, [](const LevelRecord& r) { return static_cast<double>(r.stars); });
  double longest = 1.0, most = 3.0;
  for (const Sample& s : time)
    for (double v : s.values) longest = std::max(longest, v);
  for (const Sample& s : tries)
    for (double v : s.values) most = std::max(most, v);

  Panel pt{90.f, 120.f, kWidth - 40.f, 380.f, from, to, nice_ceiling(static_cast<float>(longest))};
  frame_panel(cv, pt, "TIME TO WIN (SECONDS) BY LEVEL", kTime, 5);
  bars_and_dots(cv, pt, time, kTime);
  lost_marks(cv, pt, runs);

  Panel pa{90.f, 460.f, kWidth - 40.f, 600.f, from, to, static_cast<float>(std::ceil(most))};
  frame_panel(cv, pa, "ATTEMPTS BY LEVEL", kTries, static_cast<int>(pa.top_value));
  bars_and_dots(cv, pa, tries, kTries);

  Panel ps{90.f, 680.f, kWidth - 40.f, 820.f, from, to, 3.f};
  frame_panel(cv, ps, "STARS BY LEVEL", kStars, 3);
  bars_and_dots(cv, ps, stars, kStars);

  const auto won = samples(runs, from, to, false, [](const LevelRecord& r) { return r.won ? 1.0 : 0.0; });
  Panel pw{90.f, 900.f, kWidth - 40.f, 1040.f, from, to, 1.f};
  frame_panel(cv, pw, "SHARE OF RUNS WON BY LEVEL", kWon, 5);
  bars_and_dots(cv, pw, won, kWon);

  const auto health = samples(runs, from, to, true, [](const LevelRecord& r) { return r.health_left; });
  double fullest = 1.0;
  for (const Sample& s : health)
    for (double v : s.values) fullest = std::max(fullest, v);
  Panel ph{90.f, 1120.f, kWidth - 40.f, 1260.f, from, to, nice_ceiling(static_cast<float>(fullest))};
  frame_panel(cv, ph, "HEALTH LEFT AT THE LAST KILL BY LEVEL", kHealth, 4);
  bars_and_dots(cv, ph, health, kHealth);
  text(cv, kWidth - 40.f - text_width("LEVEL", 2.f), kHeight - 22.f, "LEVEL", 2.f, kAxis);
  return cv.to_image();
}

}  // namespace sd::launch
