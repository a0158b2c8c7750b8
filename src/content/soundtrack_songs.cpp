#include "content/soundtrack_songs.hpp"

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#if !defined(__wasi__)
#include <atomic>
#include <mutex>
#include <thread>
#endif

#include "platform/app/app.hpp"
#include "platform/music/music.hpp"
#include "platform/storage/resources.hpp"
#include "platform/synth/synth.hpp"
#include "services/soundtrack.hpp"

namespace sd::content {

namespace {

constexpr std::array<const char*, kThemeCount> kSongs = {"",     "menu",    "level_1", "level_2", "level_3",
                                                         "boss", "endless", "win",     "loss"};

// The songs of the themes, read by name (the browser build cannot list a folder).
music::SongLibrary load_theme_songs(const std::string& folder) {
  std::vector<std::string> names;
  for (std::size_t t = 1; t < kSongs.size(); ++t) names.emplace_back(kSongs[t]);
  return music::load_named_songs(folder, names);
}

std::array<ClipRef, kThemeCount> clips_of(const music::SongLibrary& library) {
  std::array<ClipRef, kThemeCount> clips{};
  for (const std::string& e : library.errors) std::fprintf(stderr, "stardrift: warning: %s\n", e.c_str());
  for (std::size_t t = 1; t < kSongs.size(); ++t) {
    const music::LoadedSong* found = library.find(kSongs[t]);
    if (!found || !found->song) continue;  // said among the library's errors
    auto clip = std::make_shared<AudioClip>();
    clip->name = kSongs[t];
    clip->length = static_cast<float>(found->song->seconds);
    clip->song = found->song;
    clips[t] = std::move(clip);
  }
  return clips;
}

// The songs rendered away from the frame: on a thread of their own, handed over whole once
// ready; in the browser, which has no threads, one song a frame from the second frame on (the
// menu's first), each handed over as it comes, so that neither the start nor the first frame
// waits for the music.
class SongRendering : public Service {
public:
  using Clips = std::array<ClipRef, kThemeCount>;
  ~SongRendering() override {
#if !defined(__wasi__)
    // A game that ends before the songs are ready waits for the one song being rendered only.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
#endif
  }
  void begin(std::string folder) {
#if defined(__wasi__)
    folder_ = std::move(folder);
#else
    thread_ = std::thread([this, folder = std::move(folder)] {
      music::SongLibrary made;
      for (std::size_t t = 1; t < kSongs.size(); ++t) {
        if (stop_) return;
        music::SongLibrary one = music::load_named_songs(folder, {kSongs[t]});
        for (music::LoadedSong& s : one.songs) made.songs.push_back(std::move(s));
        for (std::string& e : one.errors) made.errors.push_back(std::move(e));
      }
      const std::lock_guard<std::mutex> hold(lock_);
      library_ = std::move(made);
      ready_ = true;
    });
#endif
  }
  // The clips, when more of them have come since the last call.
  std::optional<Clips> take() {
#if defined(__wasi__)
    if (++frames_ < 2 || next_ >= kSongs.size()) return std::nullopt;
    const music::SongLibrary one = music::load_named_songs(folder_, {kSongs[next_]});
    clips_[next_] = clips_of(one)[next_];
    ++next_;
    return clips_;
#else
    const std::lock_guard<std::mutex> hold(lock_);
    if (!ready_ || taken_) return std::nullopt;
    taken_ = true;
    return clips_of(library_);
#endif
  }

private:
#if defined(__wasi__)
  std::string folder_;
  Clips clips_{};
  std::size_t next_ = 1;
  int frames_ = 0;
#else
  music::SongLibrary library_;
  bool ready_ = false, taken_ = false;
  std::atomic<bool> stop_ = false;
  std::mutex lock_;
  std::thread thread_;
#endif
};

}  // namespace

const char* theme_song(int theme) {
  return theme >= 0 && theme < kThemeCount ? kSongs[static_cast<std::size_t>(theme)] : "";
}

void install_soundtrack(World& world) {
  const std::string folder = world.service<Resources>().folder() + "/music";
  const LaunchOptions* launch = world.find_service<LaunchOptions>();
  const bool heard = launch && launch->options.makes_sound();
  if (!heard || launch->options.headless) {
    // Not heard: lengths only. A headless run that is listened to renders them before its first
    // frame, so that what it writes is the same every time.
    std::optional<synth::Track::LengthsOnly> lengths_only;
    if (!heard) lengths_only.emplace();
    world.service<Soundtrack>().deliver(world, clips_of(load_theme_songs(folder)));
    return;
  }
  world.service<SongRendering>().begin(folder);
  world.service<FrameHooks>().before_frame.push_back([](World& w) {
    SongRendering* r = w.find_service<SongRendering>();
    if (!r) return;
    if (const std::optional<SongRendering::Clips> clips = r->take()) w.service<Soundtrack>().deliver(w, *clips);
  });
}

}  // namespace sd::content
