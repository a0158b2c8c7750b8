#include <algorithm>
#include <atomic>
#include <cstdio>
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
std::string numbered(std::string_view family, int n, int digits = 1) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*s_%0*d", static_cast<int>(family.size()), family.data(), digits, n);
  return buf;
}
}  // namespace

std::string enemy_name(int type_index) { return numbered("enemy", type_index, 2); }
bool is_boss_look(int type_index) { return type_index >= 13 && type_index <= 20; }
std::string shot_name(int gun, int level) { return numbered("shot_" + std::to_string(gun), level); }
std::string pickup_name(int id) { return numbered("pickup", id); }
std::string pickup_spin_name(int id) { return numbered("pickup_spin", id); }
std::string background_name(int look) { return numbered("background", look); }
std::string frame_name(std::string_view family, int frame) { return numbered(family, frame); }

ArtPiece world_piece(std::string name, Pen& pen, float bloom_sigma, float bloom) {
  ArtPiece piece;
  piece.name = std::move(name);
  piece.image = pen.finish(bloom_sigma, bloom);
  piece.pixels_per_unit = kWorldPixelsPerUnit;
  return piece;
}

std::vector<ArtPiece> build_art(const ArtOptions& options) {
  const bool px = options.pixels;
  // Independent groups, drawn in parallel and joined in this order.
  std::vector<std::function<void(std::vector<ArtPiece>&)>> jobs = {
      [px](auto& out) { make_ship(out, px); },
  };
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

  std::vector<std::vector<ArtPiece>> results(jobs.size());
#if defined(STARDRIFT_NO_THREADS)
  // A target without threads (the browser build) draws every group on this one.
  for (std::size_t j = 0; j < jobs.size(); ++j) jobs[j](results[j]);
#else
  int threads = options.threads > 0 ? options.threads : static_cast<int>(std::thread::hardware_concurrency());
  threads = std::clamp(threads, 1, static_cast<int>(jobs.size()));
  if (!px) threads = 1;  // sizes only: nothing worth spreading
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t j; (j = next.fetch_add(1)) < jobs.size();) jobs[j](results[j]);
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
#endif

  std::vector<ArtPiece> all;
  for (auto& group : results)
    for (auto& piece : group) all.push_back(std::move(piece));
  return all;
}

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
    sheet.stroke(Shape::rounded_rect({cx + cell * 0.5f, cy + cell * 0.5f}, {cell * 0.5f - 2.f, cell * 0.5f - 2.f}, 6.f),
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
