// The art drawn as it is asked for, so that a start without kept art shows its first screen
// after drawing only that screen's pieces.
//
// The catalogue's names, sizes, pivots and kinds are known at once (a sizes-only build, a tenth
// of a millisecond). A piece's pixels are drawn with its group the first time one of the group's
// pieces is asked for: on the asking thread, or waited for when a helper is drawing that group
// already. Meanwhile a few helper threads (each holds one group's canvases at a time, which
// bounds the memory) draw the other groups, those of the pieces named `first` before the rest.
// A group draws the same pixels on any thread (build_art's pieces, exactly).
//
// With a cache folder, each group's records are encoded by the thread that drew it, before the
// piece can be handed out, and the helpers write them to the cache file in the catalogue's order
// (ArtCacheWriter: a temporary file renamed into place once whole). The game's thread never
// waits on the disk. Destroying it with a cache being written first draws what is left (on the
// destroying thread and the helpers) so that the file is finished; without one the helpers
// stop after their current group.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/art/art.hpp"

namespace sd::art {

struct LazyArtOptions {
  int helpers = 2;                 // threads drawing ahead; 0: only what is asked, on the asking thread
  std::string cache_folder;        // where the drawn art is kept for later starts; empty: nowhere
  std::vector<std::string> first;  // pieces the helpers draw before the others (the first screen's)
};

class LazyArt {
public:
  explicit LazyArt(const LazyArtOptions& options);
  ~LazyArt();
  LazyArt(const LazyArt&) = delete;
  LazyArt& operator=(const LazyArt&) = delete;

  // Every piece in build_art's order, without pixels (sizes only).
  const std::vector<ArtPiece>& catalogue() const;
  std::optional<std::size_t> find(std::string_view name) const;
  // Piece `index` with its pixels, drawing its group first when no thread has (or waiting for
  // the helper that is); null for an index out of range. The piece stays where it is while this
  // lives, and only its caller changes it. One thread asks (the game's).
  ArtPiece* drawn(std::size_t index);
  // Draws what is left, on this thread and the helpers, and waits until the cache file (when
  // one is kept) is written.
  void finish();
  std::size_t groups() const;
  std::size_t groups_drawn() const;
  // True once the cache file is written whole.
  bool kept() const;

private:
  struct Shared;
  std::unique_ptr<Shared> shared_;
};

}  // namespace sd::art
