#include "content/art/art_cache.hpp"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if !defined(__wasi__)
#include <sys/mman.h>
#endif

#include "platform/storage/folders.hpp"

#ifndef STARDRIFT_ART_HASH
#define STARDRIFT_ART_HASH "unversioned"
#endif

namespace sd::art {

namespace {

constexpr std::string_view kMagic = "STARDRIFT-ART 3\n";
constexpr std::size_t kMaxFile = std::size_t{1} << 30;  // far above the art's size: anything larger is not ours

void put_u32(std::string& out, std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
void put_f32(std::string& out, float v) { out.append(reinterpret_cast<const char*>(&v), 4); }

struct Reader {
  std::string_view b;
  std::size_t at = 0;
  bool ok = true;
  // A failed take leaves `ok` false for good and later takes return nothing, so a caller may read
  // several fields and test once. Comparing with what is left, rather than adding `n` to `at`,
  // cannot overflow, as `at` never passes the end.
  std::string_view take(std::size_t n) {
    if (!ok || n > b.size() - at) {
      ok = false;
      return {};
    }
    const std::string_view s = b.substr(at, n);
    at += n;
    return s;
  }
  std::uint32_t u32() {
    std::uint32_t v = 0;
    // `ok` is tested after the take has run, so a short read leaves the value at zero.
    if (const std::string_view s = take(4); ok) std::memcpy(&v, s.data(), 4);
    return v;
  }
  float f32() {
    float v = 0.f;
    if (const std::string_view s = take(4); ok) std::memcpy(&v, s.data(), 4);
    return v;
  }
};

std::string file_name() { return "art-" + std::string(art_code_key()) + ".bin"; }

}  // namespace

std::string_view art_code_key() { return STARDRIFT_ART_HASH; }

void ArtChecksum::add(std::string_view b) {
  std::size_t i = 0;
  // Bytes left over from the last call make a word with the first of these.
  while (pending_ > 0 && pending_ < 8 && i < b.size()) word_[pending_++] = b[i++];
  if (pending_ == 8) {
    mix(word_);
    pending_ = 0;
  }
  for (; i + 8 <= b.size(); i += 8) mix(b.data() + i);
  for (; i < b.size(); ++i) word_[pending_++] = b[i];
}

void ArtChecksum::mix(const char* eight) {
  std::uint64_t w;
  std::memcpy(&w, eight, 8);
  h_ = (h_ ^ w) * 0x100000001B3ull;
  h_ ^= h_ >> 29;
}

std::uint64_t ArtChecksum::value() const {
  std::uint64_t h = h_;
  for (std::size_t i = 0; i < pending_; ++i) h = (h ^ static_cast<unsigned char>(word_[i])) * 0x100000001B3ull;
  return h ^ (h >> 32);
}

std::string encode_art_header(std::string_view key, std::size_t count) {
  std::string out(kMagic);
  put_u32(out, static_cast<std::uint32_t>(key.size()));
  out.append(key);
  put_u32(out, static_cast<std::uint32_t>(count));
  return out;
}

std::string encode_art_pieces(const std::vector<ArtPiece>& pieces) {
  std::string out;
  for (const ArtPiece& p : pieces) {
    put_u32(out, static_cast<std::uint32_t>(p.name.size()));
    out.append(p.name);
    put_u32(out, static_cast<std::uint32_t>(p.image.width));
    put_u32(out, static_cast<std::uint32_t>(p.image.height));
    put_u32(out, static_cast<std::uint32_t>(p.image.rgba.size()));
    out.append(reinterpret_cast<const char*>(p.image.rgba.data()), p.image.rgba.size());
    put_f32(out, p.pixels_per_unit);
    put_f32(out, p.pivot.x);
    put_f32(out, p.pivot.y);
    put_u32(out, static_cast<std::uint32_t>(p.kind));
    put_u32(out, p.round ? 1u : 0u);
  }
  return out;
}

std::string encode_art_trailer(const ArtChecksum& sum, std::uint64_t body_size) {
  std::string out;
  const std::uint64_t value = sum.value(), size = body_size + 16;
  out.append(reinterpret_cast<const char*>(&value), 8);
  out.append(reinterpret_cast<const char*>(&size), 8);
  return out;
}

std::string encode_art_cache(std::string_view key, const std::vector<ArtPiece>& pieces) {
  std::string out = encode_art_header(key, pieces.size()) + encode_art_pieces(pieces);
  ArtChecksum sum;
  sum.add(out);
  return out + encode_art_trailer(sum, out.size());
}

std::optional<std::vector<ArtPiece>> decode_art_cache(std::string_view key, std::string_view bytes) {
  if (bytes.size() < kMagic.size() + 16 || bytes.substr(0, kMagic.size()) != kMagic) return std::nullopt;
  std::uint64_t sum = 0, size = 0;
  std::memcpy(&sum, bytes.data() + bytes.size() - 16, 8);
  std::memcpy(&size, bytes.data() + bytes.size() - 8, 8);
  const std::string_view body = bytes.substr(0, bytes.size() - 16);
  ArtChecksum check;
  check.add(body);
  if (size != bytes.size() || check.value() != sum) return std::nullopt;
  Reader r{body, kMagic.size()};
  const std::uint32_t key_size = r.u32();
  if (r.take(key_size) != key || !r.ok) return std::nullopt;
  const std::uint32_t count = r.u32();
  if (!r.ok || count > body.size()) return std::nullopt;
  std::vector<ArtPiece> pieces;
  pieces.reserve(count);
  for (std::uint32_t i = 0; i < count && r.ok; ++i) {
    ArtPiece p;
    const std::uint32_t name_size = r.u32();
    p.name = std::string(r.take(name_size));
    const std::uint32_t w = r.u32(), h = r.u32(), n = r.u32();
    if (!r.ok || w > 1u << 15 || h > 1u << 15 || (n != 0 && n != std::uint64_t{w} * h * 4)) return std::nullopt;
    const std::string_view px = r.take(n);
    if (!r.ok) return std::nullopt;
    p.image.width = static_cast<int>(w);
    p.image.height = static_cast<int>(h);
    p.image.rgba.assign(reinterpret_cast<const std::uint8_t*>(px.data()),
                        reinterpret_cast<const std::uint8_t*>(px.data()) + n);
    p.pixels_per_unit = r.f32();
    p.pivot.x = r.f32();
    p.pivot.y = r.f32();
    const std::uint32_t kind = r.u32();
    if (kind > static_cast<std::uint32_t>(ArtKind::Interface)) return std::nullopt;
    p.kind = static_cast<ArtKind>(kind);
    const std::uint32_t round = r.u32();
    if (round > 1) return std::nullopt;
    p.round = round == 1;
    pieces.push_back(std::move(p));
  }
  if (!r.ok || r.at != body.size()) return std::nullopt;
  return pieces;
}

std::optional<std::vector<ArtPiece>> load_art_cache(const std::string& folder) {
  if (folder.empty()) return std::nullopt;
  const std::string path = folder + "/" + file_name();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
      static_cast<std::uintmax_t>(st.st_size) > kMaxFile) {
    ::close(fd);
    return std::nullopt;
  }
  const auto size = static_cast<std::size_t>(st.st_size);
#if defined(__wasi__)
  // No mapping there: the file is read into one buffer.
  std::string bytes(size, '\0');
  std::size_t got = 0;
  // A read may return fewer bytes than asked for, so it repeats until the buffer is full, the file
  // ends or an error comes.
  while (got < size) {
    const ssize_t n = ::read(fd, bytes.data() + got, size - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got != size) return std::nullopt;
  return decode_art_cache(art_code_key(), bytes);
#else
  // Mapped rather than read: the pixels are copied once, into the pieces.
  void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (at == MAP_FAILED) return std::nullopt;
  // The mapping outlives the closed descriptor. The decoder copies names and pixels, so no piece
  // points into the mapping once it is removed.
  auto pieces = decode_art_cache(art_code_key(), std::string_view(static_cast<const char*>(at), size));
  ::munmap(at, size);
  return pieces;
#endif
}

bool save_art_cache(const std::string& folder, const std::vector<ArtPiece>& pieces) {
  ArtCacheWriter writer;
  return writer.begin(folder, pieces.size()) && writer.add(encode_art_pieces(pieces)) && writer.finish();
}

ArtCacheWriter::~ArtCacheWriter() { abandon(); }

bool ArtCacheWriter::write(std::string_view bytes) {
  if (!file_) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    abandon();
    return false;
  }
  sum_.add(bytes);
  written_ += bytes.size();
  return true;
}

bool ArtCacheWriter::begin(const std::string& folder, std::size_t count) {
  abandon();
  if (folder.empty() || !folders::make_folders(folder)) return false;
  path_ = folder + "/" + file_name();
  // A temporary name of this process's own: two starts at once do not write into one file (the
  // browser runs one game to a page's storage).
#if defined(__wasi__)
  tmp_ = path_ + ".tmp";
#else
  tmp_ = path_ + "." + std::to_string(::getpid()) + ".tmp";
#endif
  file_ = std::fopen(tmp_.c_str(), "wb");
  if (!file_) return false;
  folder_ = folder;
  sum_ = {};
  written_ = 0;
  return write(encode_art_header(art_code_key(), count));
}

bool ArtCacheWriter::add(std::string_view piece_bytes) { return write(piece_bytes); }

bool ArtCacheWriter::finish() {
  if (!file_ || !write(encode_art_trailer(sum_, written_))) return false;
  std::FILE* f = file_;
  file_ = nullptr;
  const std::string& tmp = tmp_;
  // The bytes reach the disk before the name does: a reader sees the old file or the whole new one.
  const bool flushed = std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
  if (std::fclose(f) != 0 || !flushed || ::rename(tmp.c_str(), path_.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  // Files of other versions of the art code are of no more use.
  std::vector<folders::Entry> entries;
  if (folders::list(folder_, entries))
    for (const folders::Entry& e : entries)
      if (e.name.rfind("art-", 0) == 0 && e.name != file_name()) ::unlink((folder_ + "/" + e.name).c_str());
  return true;
}

void ArtCacheWriter::abandon() {
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
  ::unlink(tmp_.c_str());
}

}  // namespace sd::art
