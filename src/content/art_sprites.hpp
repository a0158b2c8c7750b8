// Sprites made from the generated art.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "content/art/art.hpp"
#include "platform/graphics.hpp"

namespace sd::content {

// A piece as a sprite. World and background pieces measure in world units. Interface pieces
// measure in canvas units: a canvas counts 100 sprite pixels per unit, so their pixels per unit
// are 100 times the piece's pixels per canvas unit. Backgrounds and the laser's beam strips
// repeat.
std::shared_ptr<Sprite> sprite_of(const art::ArtPiece& piece);

// Every piece of the art as a sprite, found by name.
class ArtSprites {
public:
  explicit ArtSprites(bool pixels);
  // Null when there is no piece of that name.
  std::shared_ptr<Sprite> get(std::string_view name) const;

private:
  std::unordered_map<std::string, std::shared_ptr<Sprite>> sprites_;
};

}  // namespace sd::content
