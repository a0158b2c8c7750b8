#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#if !defined(STARDRIFT_NO_THREADS)
#include <thread>
#endif

#include "content/art/art.hpp"
#include "content/art/palette.hpp"
#include "content/art/pen.hpp"
#include "content/art/pieces.hpp"

namespace sd::art {

namespace {
// The precision in the format is needed because a string_view need not end in a zero byte. Digits
// is a minimum width padded with zeros: enemy 3 at width 2 gives enemy_03, while 12 at width 1
// stays 12.
std::string numbered(std::string_view family, int n, int digits = 1) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*s_%0*d", static_cast<int>(family.size()), family.data(), digits, n);
  return buf;
}
}  // namespace

std::string enemy_name(int type_index) { return numbered("enemy", type_index, 2); }
// Both ends count, so look 21 is ordinary again although it follows the bosses.
bool is_boss_look(int type_index) { return type_index >= 13 && type_index <= 20; }
std::string shot_name(int gun, int level) { return numbered("shot_" + std::to_string(gun), level); }
std::string pickup_name(int id) { return numbered("pickup", id); }
std::string pickup_spin_name(int id) { return numbered("pickup_spin", id); }
std::string background_name(int look) { return numbered("background", look); }
std::string frame_name(std::string_view family, int frame) { return numbered(family, frame); }

// The piece records the plain world scale even if the pen was sized at a higher one, which is how
// a zoomed drawing ends up larger in the world.
ArtPiece world_piece(std::string name, Pen& pen, float bloom_sigma, float bloom) {
  ArtPiece piece;
  piece.name = std::move(name);
  piece.image = pen.finish(bloom_sigma, bloom);
  piece.pixels_per_unit = kWorldPixelsPerUnit;
  return piece;
}

// Independent groups, drawn in parallel (or one by one) and joined in this order.
std::vector<std::function<void(std::vector<ArtPiece>&)>> art_groups(bool px) {
  std::vector<std::function<void(std::vector<ArtPiece>&)>> jobs = {
      [px](auto& out) { make_ship(out, px); },
  };
  // One job per look spreads the work evenly. The range of make_enemies includes both ends, so
  // passing i twice draws exactly one, and i is captured by value because the job outlives the
  // loop.
  for (int i = 0; i < kEnemyLooks; ++i) jobs.push_back([px, i](auto& out) { make_enemies(out, px, i, i); });
  jobs.push_back([px](auto& out) { make_boss(out, px); });
  jobs.push_back([px](auto& out) { make_shots(out, px); });
  jobs.push_back([px](auto& out) { make_enemy_bullets(out, px); });
  jobs.push_back([px](auto& out) { make_laser(out, px); });
  jobs.push_back([px](auto& out) { make_pickups(out, px); });
  jobs.push_back([px](auto& out) { make_effects(out, px); });
  for (int i = 0; i < kBackgrounds; ++i) jobs.push_back([px, i](auto& out) { make_backgrounds(out, px, i); });
  jobs.push_back([px](auto& out) { make_map_background(out, px); });
  jobs.push_back([px](auto& out) { make_scenery(out, px); });
  for (int i = 0; i < kInterfaceParts; ++i) jobs.push_back([px, i](auto& out) { make_interface(out, px, i); });
  for (int i = 0; i < kMenuParts; ++i) jobs.push_back([px, i](auto& out) { make_menu(out, px, i); });
  return jobs;
}

namespace {

std::vector<ArtPiece> joined(std::vector<std::vector<ArtPiece>>& results) {
  std::vector<ArtPiece> all;
  for (auto& group : results)
    for (auto& piece : group) all.push_back(std::move(piece));
  return all;
}
}  // namespace

std::vector<ArtPiece> build_art(const ArtOptions& options) {
  const bool px = options.pixels;
  const auto jobs = art_groups(px);
  // All slots exist before a thread starts, and each job writes only to its own, so the results
  // need no lock.
  std::vector<std::vector<ArtPiece>> results(jobs.size());
#if defined(STARDRIFT_NO_THREADS)
  // A target without threads (the browser build) draws every group on this one.
  for (std::size_t j = 0; j < jobs.size(); ++j) jobs[j](results[j]);
#else
  // hardware_concurrency may return 0 when the count is unknown; the clamp below then makes it 1.
  int threads = options.threads > 0 ? options.threads : static_cast<int>(std::thread::hardware_concurrency());
  threads = std::clamp(threads, 1, static_cast<int>(jobs.size()));
  if (!px) threads = 1;  // sizes only: nothing worth spreading
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // fetch_add hands each index to one thread only, and a thread that finishes early simply takes
    // the next job. Each thread stops on its first index past the end.
    for (std::size_t j; (j = next.fetch_add(1)) < jobs.size();) jobs[j](results[j]);
  };
  std::vector<std::thread> pool;
  // Counts from 1 because the calling thread does a share of the work itself.
  for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
#endif

  return joined(results);
}

ArtBuilder::ArtBuilder(bool pixels) : jobs_(art_groups(pixels)), results_(jobs_.size()), drawn_(jobs_.size(), false) {}

bool ArtBuilder::draw(std::size_t group) {
  if (group >= jobs_.size()) return false;
  if (drawn_[group]) return true;
  jobs_[group](results_[group]);
  drawn_[group] = true;
  ++drawn_count_;
  return true;
}

// Draws the lowest group still open and tells whether more remain. False means finished, not
// failed: with two of three groups done, the call draws the third and returns false.
bool ArtBuilder::step() {
  for (std::size_t g = 0; g < drawn_.size(); ++g)
    if (!drawn_[g]) {
      draw(g);
      return drawn_count_ < drawn_.size();
    }
  return false;
}

// The first result for a group wins, so pieces arriving after the group was drawn are refused and
// drawn_count_ counts each group once.
bool ArtBuilder::put(std::size_t group, std::vector<ArtPiece> pieces) {
  if (group >= drawn_.size() || drawn_[group]) return false;
  results_[group] = std::move(pieces);
  drawn_[group] = true;
  ++drawn_count_;
  return true;
}

const std::vector<ArtPiece>& ArtBuilder::pieces_of(std::size_t group) const {
  static const std::vector<ArtPiece> kNone;
  return group < results_.size() ? results_[group] : kNone;
}

std::vector<ArtPiece> ArtBuilder::take() {
  while (step()) {}
  return joined(results_);
}

namespace {
void put_u32(std::string& out, std::uint32_t v) {
  for (int s = 0; s < 32; s += 8) out += static_cast<char>((v >> s) & 0xff);
}
void put_f32(std::string& out, float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  put_u32(out, v);
}
// A read that fails leaves at_ unmoved, and at_ never passes the end, so the subtraction in the
// length tests cannot wrap. Comparing n with what is left also avoids an overflow in at_ + n.
class ByteReader {
public:
  explicit ByteReader(std::string_view b) : b_(b) {}
  bool u32(std::uint32_t& v) {
    if (b_.size() - at_ < 4) return false;
    v = 0;
    // Without the cast to unsigned char, a byte such as 0xff could be sign-extended and fill the
    // higher bytes with ones.
    for (int s = 0; s < 4; ++s) v |= std::uint32_t(static_cast<unsigned char>(b_[at_ + s])) << (8 * s);
    at_ += 4;
    return true;
  }
  bool f32(float& f) {
    std::uint32_t v;
    if (!u32(v)) return false;
    std::memcpy(&f, &v, 4);
    return true;
  }
  bool bytes(std::size_t n, std::string_view& out) {
    if (b_.size() - at_ < n) return false;
    out = b_.substr(at_, n);
    at_ += n;
    return true;
  }
  bool at_end() const { return at_ == b_.size(); }

private:
  std::string_view b_;
  std::size_t at_ = 0;
};
}  // namespace

// Numbers are written lowest byte first on any machine. The order of fields here is the format, so
// pieces_from_bytes must change along with it.
std::string pieces_to_bytes(const std::vector<ArtPiece>& pieces) {
  std::string out;
  put_u32(out, static_cast<std::uint32_t>(pieces.size()));
  for (const ArtPiece& p : pieces) {
    put_u32(out, static_cast<std::uint32_t>(p.name.size()));
    out += p.name;
    put_u32(out, static_cast<std::uint32_t>(p.image.width));
    put_u32(out, static_cast<std::uint32_t>(p.image.height));
    put_f32(out, p.pixels_per_unit);
    put_f32(out, p.pivot.x);
    put_f32(out, p.pivot.y);
    put_u32(out, static_cast<std::uint32_t>(p.kind));
    put_u32(out, static_cast<std::uint32_t>(p.image.rgba.size()));
    out.append(reinterpret_cast<const char*>(p.image.rgba.data()), p.image.rgba.size());
  }
  return out;
}

// Reads into a local list and moves it to out only at the end, so a false return leaves out as it
// was. Leftover bytes also count as failure.
bool pieces_from_bytes(std::string_view bytes, std::vector<ArtPiece>& out) {
  ByteReader in(bytes);
  std::uint32_t count = 0;
  if (!in.u32(count) || count > bytes.size() / 36) return false;  // each piece takes 36 bytes at least
  std::vector<ArtPiece> pieces(count);
  for (ArtPiece& p : pieces) {
    std::uint32_t len = 0, w = 0, h = 0, kind = 0, px = 0;
    std::string_view name, rgba;
    if (!in.u32(len) || !in.bytes(len, name) || !in.u32(w) || !in.u32(h) || !in.f32(p.pixels_per_unit) ||
        !in.f32(p.pivot.x) || !in.f32(p.pivot.y) || !in.u32(kind) || !in.u32(px) || !in.bytes(px, rgba))
      return false;
    if (w > 1u << 14 || h > 1u << 14 || kind > static_cast<std::uint32_t>(ArtKind::Interface)) return false;
    // The 64-bit product cannot overflow; a 2 by 3 image must bring 24 bytes or none.
    if (px != 0 && px != std::uint64_t{w} * h * 4) return false;  // pixels, or sizes only
    p.name = std::string(name);
    p.image.width = static_cast<int>(w);
    p.image.height = static_cast<int>(h);
    p.image.rgba.assign(rgba.begin(), rgba.end());
    p.kind = static_cast<ArtKind>(kind);
  }
  if (!in.at_end()) return false;
  out = std::move(pieces);
  return true;
}

// Returns the first match, or null. The pointer leads into the vector and dies when that
// reallocates.
const ArtPiece* find_piece(const std::vector<ArtPiece>& pieces, std::string_view name) {
  for (const ArtPiece& p : pieces)
    if (p.name == name) return &p;
  return nullptr;
}

Image contact_sheet(const std::vector<ArtPiece>& pieces, int cell, int columns) {
  const int rows = static_cast<int>((pieces.size() + columns - 1) / columns);
  Canvas sheet(cell * columns, cell * std::max(rows, 1));
  sheet.clear(palette::kSpace);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Image& img = pieces[i].image;
    if (!img.has_pixels()) continue;
    const int cx = static_cast<int>(i % columns) * cell, cy = static_cast<int>(i / columns) * cell;
    // Faint cell frame.
    const float half = static_cast<float>(cell) * 0.5f;
    sheet.stroke(Shape::rounded_rect({static_cast<float>(cx) + half, static_cast<float>(cy) + half},
                                     {half - 2.f, half - 2.f}, 6.f),
                 1.f, palette::kSpaceBlue);
    const int fit = cell - 8;
    const int step = std::max(1, std::max((img.width + fit - 1) / fit, (img.height + fit - 1) / fit));
    Image small;
    small.width = img.width / step;
    small.height = img.height / step;
    small.rgba.resize(static_cast<std::size_t>(small.width) * small.height * 4);
    for (int y = 0; y < small.height; ++y)
      for (int x = 0; x < small.width; ++x) std::copy_n(img.at(x * step, y * step), 4, small.at(x, y));
    sheet.draw_image(small, cx + (cell - small.width) / 2, cy + (cell - small.height) / 2);
  }
  return sheet.to_image();
}

}  // namespace sd::art
