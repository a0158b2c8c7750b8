// Writes every song of a folder as a mono 16-bit WAV file, to listen to and to measure:
// a looping song twice round (so the loop point can be heard), a stinger once. Prints each
// song's figures and the bytes of all its rendered sounds.
//
//   stardrift_music_wav [--passes N] MUSIC_FOLDER OUT_FOLDER
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/music/music.hpp"

namespace {

void put32(std::ofstream& f, std::uint32_t v) {
  const char b[4] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                     static_cast<char>((v >> 16) & 0xff), static_cast<char>((v >> 24) & 0xff)};
  f.write(b, 4);
}
void put16(std::ofstream& f, std::uint16_t v) {
  const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
  f.write(b, 2);
}

bool write_wav(const std::filesystem::path& path, const std::vector<float>& samples, int rate) {
  std::ofstream f(path, std::ios::binary);
  const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
  f.write("RIFF", 4);
  put32(f, 36 + bytes);
  f.write("WAVEfmt ", 8);
  put32(f, 16);
  put16(f, 1);  // PCM
  put16(f, 1);  // mono
  put32(f, static_cast<std::uint32_t>(rate));
  put32(f, static_cast<std::uint32_t>(rate) * 2);
  put16(f, 2);
  put16(f, 16);
  f.write("data", 4);
  put32(f, bytes);
  for (const float s : samples)
    put16(f, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(std::clamp(s, -1.f, 1.f) * 32767.f))));
  return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
  int passes = 2;
  int at = 1;
  if (argc > 2 && std::strcmp(argv[1], "--passes") == 0) {
    passes = std::max(1, std::atoi(argv[2]));
    at = 3;
  }
  if (argc - at != 2) {
    std::fprintf(stderr, "usage: stardrift_music_wav [--passes N] MUSIC_FOLDER OUT_FOLDER\n");
    return 2;
  }
  const sd::music::SongLibrary library = sd::music::load_songs(argv[at]);
  for (const std::string& e : library.errors) std::fprintf(stderr, "stardrift: error: %s\n", e.c_str());
  std::error_code ec;
  std::filesystem::create_directories(argv[at + 1], ec);
  std::size_t all_bytes = 0;
  for (const sd::music::LoadedSong& s : library.songs) {
    const sd::Song& song = *s.song;
    const int rounds = s.shape.loops ? passes : 1;
    const std::vector<float> mix = sd::music::render_offline(song, song.seconds * rounds, s.shape.loops);
    double sum = 0.0;
    float peak = 0.f;
    for (const float v : mix) {
      sum += static_cast<double>(v) * v;
      peak = std::max(peak, std::abs(v));
    }
    std::size_t bytes = 0;
    for (const auto& sound : song.sounds) bytes += sound.size() * sizeof(std::int16_t);
    all_bytes += bytes;
    const std::filesystem::path out = std::filesystem::path(argv[at + 1]) / (song.name + ".wav");
    if (!write_wav(out, mix, song.rate)) std::fprintf(stderr, "stardrift: error: cannot write %s\n", out.c_str());
    std::printf("%-8s %6.1f bpm %3d bars %6.2f s %s  rms %.3f  peak %.3f  %zu notes  %zu sounds  %.2f MB\n",
                song.name.c_str(), s.shape.tempo, s.shape.bars, song.seconds, s.shape.loops ? "loop" : "once",
                mix.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(mix.size())), peak, song.notes.size(),
                song.sounds.size(), static_cast<double>(bytes) / 1e6);
  }
  std::printf("all sounds: %zu bytes\n", all_bytes);
  return library.errors.empty() ? 0 : 1;
}
