// The drawn art kept on disk between runs, so that a start reads the pieces instead of drawing
// them. A cache file is tied to one version of the art code (`key`, a hash of its sources made
// at build time) and is checked whole before it is used: its size, its key and a checksum of
// every byte. A file that fails any check is ignored (the art is drawn and the file written
// again), never trusted.
//
// A window run reads art-<key>.bin from the user's cache folder ($XDG_CACHE_HOME/stardrift, else
// ~/.cache/stardrift); <key> (art_code_key()) hashes the sources of src/content/art/ and
// src/platform/raster/, worked out when CMake configures (and again when one of them changes).
// The file is mapped and checked before any piece is used; a new one goes to a temporary file
// renamed over it, and files of other keys are removed. Headless and screenshot runs always draw.
// ArtLibrary hands a piece's pixels to its sprite's texture rather than copying them, so the art
// is held once.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/art/art.hpp"

namespace sd::art {

// The hash of the art code this build was made from.
std::string_view art_code_key();

// The file's bytes for `pieces`, and the pieces read back from such bytes (nullopt for bytes
// that are not a whole, unchanged cache of `key`).
std::string encode_art_cache(std::string_view key, const std::vector<ArtPiece>& pieces);
std::optional<std::vector<ArtPiece>> decode_art_cache(std::string_view key, std::string_view bytes);

// The pieces kept in `folder` for this art code; nullopt when there is none or it is damaged.
std::optional<std::vector<ArtPiece>> load_art_cache(const std::string& folder);
// Keeps `pieces` in `folder` (made if missing) for this art code, replacing the files of other
// versions; false when it could not be written (the next start draws again).
bool save_art_cache(const std::string& folder, const std::vector<ArtPiece>& pieces);

}  // namespace sd::art
