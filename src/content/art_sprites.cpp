/*
 * Converts the whole generated art to sprites once, at construction, and afterwards only looks
 * them up by name.
 */
#include "content/art_sprites.hpp"

namespace sd::content {

std::shared_ptr<Sprite> sprite_of(const art::ArtPiece& piece) {
  const bool ui = piece.kind == art::ArtKind::Interface;
  // Backgrounds tile vertically, and so do the laser's beam strips.
  const bool tiles = piece.kind == art::ArtKind::Background || piece.name.rfind("laser_beam_", 0) == 0;
  // An interface piece with 2 pixels per canvas unit is passed on as 200.
  auto s = Sprite::from_image(piece.image, ui ? piece.pixels_per_unit * 100.f : piece.pixels_per_unit, piece.pivot, tiles);
  s->name = piece.name;
  return s;
}

ArtSprites::ArtSprites(bool pixels) {
  art::ArtOptions options;
  options.pixels = pixels;
  // emplace keeps the first piece if two share a name.
  for (const auto& piece : art::build_art(options)) sprites_.emplace(piece.name, sprite_of(piece));
}

std::shared_ptr<Sprite> ArtSprites::get(std::string_view name) const {
  const auto it = sprites_.find(std::string(name));
  return it == sprites_.end() ? nullptr : it->second;
}

}  // namespace sd::content
