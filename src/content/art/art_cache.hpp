// The drawn art kept on disk between runs, so that a start reads the pieces instead of drawing
// them. A cache file is tied to one version of the art code (`key`, a hash of its sources made
// at build time) and is checked whole before it is used: its size, its key and a checksum of
// every byte. A file that fails any check is ignored (the art is drawn and the file written
// again), never trusted.
//
// A window run reads art-<key>.bin from the user's cache folder ($XDG_CACHE_HOME/stardrift, else
// ~/.cache/stardrift); <key> (art_code_key()) hashes the sources of src/content/art/ and
// src/platform/raster/, worked out when CMake configures (and again when one of them changes).
// The file is mapped and checked before any piece is used. A new one is written a group of pieces
// at a time as they are drawn (ArtCacheWriter, in any order the writer chooses) to a temporary file,
// flushed to the disk and renamed over the cache once whole; files of other keys are then removed. Headless and
// screenshot runs always draw. ArtLibrary hands a piece's pixels to its sprite's texture rather than copying them, so
// the art is held once.
#pragma once

#include <cstdint>
#include <cstdio>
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

// The file's parts: the header for `count` pieces, the pieces' records (a file holds the records
// of all its pieces one after the other, so groups encoded apart join as they are), and the
// trailer: the checksum of everything before it and the file's size.
class ArtChecksum {
public:
  // Takes the next bytes; any split of the same bytes into calls gives the same value.
  void add(std::string_view bytes);
  std::uint64_t value() const;

private:
  void mix(const char* eight);
  std::uint64_t h_ = 0x9E3779B97F4A7C15ull;
  char word_[8] = {};
  std::size_t pending_ = 0;
};
std::string encode_art_header(std::string_view key, std::size_t count);
std::string encode_art_pieces(const std::vector<ArtPiece>& pieces);
std::string encode_art_trailer(const ArtChecksum& sum, std::uint64_t body_size);

// Writes a cache file part by part: begin, the pieces' records (add), finish. Until finish the
// bytes are in <file>.<process id>.tmp; a writer given up (abandon, or destroyed unfinished)
// removes it, so no cache is ever half written.
class ArtCacheWriter {
public:
  ArtCacheWriter() = default;
  ArtCacheWriter(const ArtCacheWriter&) = delete;
  ArtCacheWriter& operator=(const ArtCacheWriter&) = delete;
  ~ArtCacheWriter();
  // Starts the file of this art code in `folder` (made if missing) for `count` pieces.
  bool begin(const std::string& folder, std::size_t count);
  bool add(std::string_view piece_bytes);
  // The trailer, the bytes flushed to the disk, the file renamed into place and the files of
  // other versions removed; false (and no file) when any step fails.
  bool finish();
  void abandon();
  bool open() const { return file_ != nullptr; }

private:
  bool write(std::string_view bytes);
  std::FILE* file_ = nullptr;
  std::string folder_, path_, tmp_;
  ArtChecksum sum_;
  std::uint64_t written_ = 0;
};

// The pieces kept in `folder` for this art code; nullopt when there is none or it is damaged.
std::optional<std::vector<ArtPiece>> load_art_cache(const std::string& folder);
// Keeps `pieces` in `folder` (made if missing) for this art code, replacing the files of other
// versions; false when it could not be written (the next start draws again).
bool save_art_cache(const std::string& folder, const std::vector<ArtPiece>& pieces);

}  // namespace sd::art
