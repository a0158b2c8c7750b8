#include "content/art/lazy_art.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#if !defined(STARDRIFT_NO_THREADS)
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

#include "content/art/art_cache.hpp"
#include "content/art/pieces.hpp"

namespace sd::art {

namespace {
#if defined(STARDRIFT_NO_THREADS)
// One thread: nothing to lock, and nothing drawn elsewhere to wait for.
struct Mutex {};
struct Lock {
  explicit Lock(Mutex&) {}
  void lock() {}
  void unlock() {}
};
struct Wake {
  template <class Done>
  void wait(Lock&, Done) {}
  void notify_all() {}
};
#else
using Mutex = std::mutex;
using Lock = std::unique_lock<std::mutex>;
using Wake = std::condition_variable;
#endif

enum class State : std::uint8_t { Waiting, Drawing, Drawn };
}  // namespace

struct LazyArt::Shared {
  std::vector<std::function<void(std::vector<ArtPiece>&)>> jobs;
  std::vector<ArtPiece> catalogue;
  std::vector<std::pair<std::size_t, std::size_t>> where;  // piece: its group, its place in the group
  std::map<std::string, std::size_t, std::less<>> by_name;
  std::vector<std::size_t> order;  // the helpers' order of groups
  bool keeping = false;            // a cache file is being written

  // Under `mutex`:
  Mutex mutex;
  Wake changed;
  std::vector<State> state;
  std::vector<std::vector<ArtPiece>> pieces;
  std::vector<std::string> records;    // a drawn group's cache records, until written
  std::vector<std::size_t> unwritten;  // drawn groups whose records are not written yet
  std::size_t next = 0;                // in `order`: where the helpers look for a group to draw
  std::size_t drawn = 0;
  bool stop = false;

  // Under `writing`:
  Mutex writing;
  ArtCacheWriter writer;
  std::size_t written = 0;  // groups written
  std::atomic<bool> kept{false};

#if !defined(STARDRIFT_NO_THREADS)
  std::vector<std::thread> helpers;
#endif

  // The next group no thread has taken, in the helpers' order; held by `lock`.
  std::optional<std::size_t> take_next() {
    while (next < order.size() && state[order[next]] != State::Waiting) ++next;
    if (next == order.size()) return std::nullopt;
    return order[next];
  }

  // Draws group g, which is Waiting, with `lock` held on entry and on return (let go meanwhile).
  void draw(std::size_t g, Lock& lock) {
    state[g] = State::Drawing;
    lock.unlock();
    std::vector<ArtPiece> made;
    jobs[g](made);
    // Encoded here, before any piece can be handed out (and its pixels taken).
    std::string bytes = keeping ? encode_art_pieces(made) : std::string();
    lock.lock();
    pieces[g] = std::move(made);
    records[g] = std::move(bytes);
    if (keeping) unwritten.push_back(g);
    state[g] = State::Drawn;
    ++drawn;
    changed.notify_all();
  }

  // Writes the records of the groups drawn since the last call, in the order they were drawn
  // (a reader takes the pieces in any order, by name), so that no record waits long in memory;
  // finishes the file with the last group.
  void write_ready() {
    Lock w(writing);
    if (!writer.open()) return;
    while (written < jobs.size()) {
      std::string bytes;
      {
        Lock lock(mutex);
        if (unwritten.empty()) return;
        const std::size_t g = unwritten.front();
        unwritten.erase(unwritten.begin());
        bytes = std::move(records[g]);
        records[g] = std::string();
      }
      if (!writer.add(bytes)) return;  // the writer has given the file up
      ++written;
    }
    kept = writer.finish();
  }

  void help() {
    Lock lock(mutex);
    while (!stop) {
      const std::optional<std::size_t> g = take_next();
      if (!g) break;
      draw(*g, lock);
      lock.unlock();
      write_ready();
      lock.lock();
    }
    if (!keeping) return;
    // Every group is taken: the last ones may still be drawing elsewhere.
    changed.wait(lock, [&] { return stop || drawn == jobs.size(); });
    lock.unlock();
    write_ready();
  }
};

LazyArt::LazyArt(const LazyArtOptions& options) : shared_(std::make_unique<Shared>()) {
  Shared& s = *shared_;
  s.jobs = art_groups(true);
  const std::size_t groups = s.jobs.size();
  s.state.assign(groups, State::Waiting);
  s.pieces.resize(groups);
  s.records.resize(groups);
  // The catalogue: every group's pieces without pixels, the same names and sizes.
  const auto sizes = art_groups(false);
  std::vector<std::size_t> group_of_piece;
  for (std::size_t g = 0; g < sizes.size() && g < groups; ++g) {
    std::vector<ArtPiece> group;
    sizes[g](group);
    for (std::size_t k = 0; k < group.size(); ++k) {
      s.by_name.emplace(group[k].name, s.catalogue.size());
      s.where.emplace_back(g, k);
      s.catalogue.push_back(std::move(group[k]));
    }
  }
  // The first screen's groups, then the others in the catalogue's order.
  std::vector<bool> placed(groups, false);
  for (const std::string& name : options.first)
    if (const auto at = find(name); at && !placed[s.where[*at].first]) {
      placed[s.where[*at].first] = true;
      s.order.push_back(s.where[*at].first);
    }
  for (std::size_t g = 0; g < groups; ++g)
    if (!placed[g]) s.order.push_back(g);
  s.keeping = !options.cache_folder.empty() && s.writer.begin(options.cache_folder, s.catalogue.size());
#if !defined(STARDRIFT_NO_THREADS)
  const int helpers = std::clamp(options.helpers, 0, static_cast<int>(groups));
  for (int i = 0; i < helpers; ++i) s.helpers.emplace_back([&s] { s.help(); });
#endif
}

LazyArt::~LazyArt() {
  Shared& s = *shared_;
  if (s.keeping) {
    finish();
  } else {
    Lock lock(s.mutex);
    s.stop = true;
    s.changed.notify_all();
  }
#if !defined(STARDRIFT_NO_THREADS)
  for (std::thread& t : s.helpers) t.join();
#endif
}

const std::vector<ArtPiece>& LazyArt::catalogue() const { return shared_->catalogue; }

std::optional<std::size_t> LazyArt::find(std::string_view name) const {
  const auto it = shared_->by_name.find(name);
  if (it == shared_->by_name.end()) return std::nullopt;
  return it->second;
}

ArtPiece* LazyArt::drawn(std::size_t index) {
  Shared& s = *shared_;
  if (index >= s.where.size()) return nullptr;
  const std::size_t g = s.where[index].first, k = s.where[index].second;
  Lock lock(s.mutex);
  if (s.state[g] == State::Waiting) s.draw(g, lock);
  s.changed.wait(lock, [&] { return s.state[g] == State::Drawn; });
  return k < s.pieces[g].size() ? &s.pieces[g][k] : nullptr;
}

void LazyArt::finish() {
  Shared& s = *shared_;
  {
    Lock lock(s.mutex);
    while (const std::optional<std::size_t> g = s.take_next()) s.draw(*g, lock);
    s.changed.wait(lock, [&] { return s.drawn == s.jobs.size(); });
  }
  s.write_ready();
}

std::size_t LazyArt::groups() const { return shared_->jobs.size(); }

std::size_t LazyArt::groups_drawn() const {
  Lock lock(shared_->mutex);
  return shared_->drawn;
}

bool LazyArt::kept() const { return shared_->kept; }

}  // namespace sd::art
