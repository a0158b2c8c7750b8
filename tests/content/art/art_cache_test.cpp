// The art kept on disk: read back exactly as drawn, and any damage or another version of the
// art code makes the file be ignored (the art is drawn again), never trusted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/temp_dir.hpp"
#include "content/art/art_cache.hpp"

namespace sd::art {
namespace {

std::vector<ArtPiece> sample() {
  std::vector<ArtPiece> out(3);
  out[0].name = "ship";
  out[0].image.width = 3;
  out[0].image.height = 2;
  for (int i = 0; i < 24; ++i) out[0].image.rgba.push_back(static_cast<std::uint8_t>(i * 11));
  out[0].pivot = {0.25f, 0.75f};
  out[0].round = true;
  out[1].name = "panel";
  out[1].image.width = 1;
  out[1].image.height = 1;
  out[1].image.rgba = {1, 2, 3, 4};
  out[1].pixels_per_unit = kInterfacePixelsPerUnit;
  out[1].kind = ArtKind::Interface;
  out[2].name = "sizes_only";  // a piece without pixels keeps its size
  out[2].image.width = 40;
  out[2].image.height = 20;
  out[2].kind = ArtKind::Background;
  return out;
}

void expect_same(const std::vector<ArtPiece>& a, const std::vector<ArtPiece>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].name, b[i].name);
    EXPECT_EQ(a[i].image.width, b[i].image.width);
    EXPECT_EQ(a[i].image.height, b[i].image.height);
    EXPECT_EQ(a[i].image.rgba, b[i].image.rgba);
    EXPECT_EQ(a[i].pixels_per_unit, b[i].pixels_per_unit);
    EXPECT_EQ(a[i].pivot, b[i].pivot);
    EXPECT_EQ(a[i].kind, b[i].kind);
    EXPECT_EQ(a[i].round, b[i].round);
  }
}

TEST(ArtCache, PiecesComeBackExactly) {
  const std::string bytes = encode_art_cache("v1", sample());
  const auto back = decode_art_cache("v1", bytes);
  ASSERT_TRUE(back);
  expect_same(*back, sample());
}

TEST(ArtCache, DamageOrAnotherVersionIsNeverTrusted) {
  const std::string good = encode_art_cache("v1", sample());
  EXPECT_FALSE(decode_art_cache("v2", good)) << "another version of the art code";
  EXPECT_FALSE(decode_art_cache("v1", "")) << "empty";
  for (std::size_t cut : {std::size_t{1}, std::size_t{16}, good.size() / 2}) {
    EXPECT_FALSE(decode_art_cache("v1", good.substr(0, good.size() - cut))) << "cut short by " << cut;
  }
  EXPECT_FALSE(decode_art_cache("v1", good + "x")) << "a byte too many";
  // Every single changed byte is caught: the header, the pixels, the checksum and the size.
  for (std::size_t at = 0; at < good.size(); ++at) {
    std::string bad = good;
    bad[at] = static_cast<char>(bad[at] ^ 0x40);
    EXPECT_FALSE(decode_art_cache("v1", bad)) << "byte " << at;
  }
}

TEST(ArtCache, AFolderKeepsOneVersionAndADamagedFileIsIgnored) {
  test::TempDir dir;
  const std::string folder = dir.file("cache");
  EXPECT_FALSE(load_art_cache(folder)) << "nothing kept yet";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/art-oldversion.bin") << "old";
  ASSERT_TRUE(save_art_cache(folder, sample()));
  const auto back = load_art_cache(folder);
  ASSERT_TRUE(back);
  expect_same(*back, sample());
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  ASSERT_EQ(names.size(), 1u) << "the other version's file is gone, no temporary file is left";
  EXPECT_EQ(names[0], "art-" + std::string(art_code_key()) + ".bin");

  // A file damaged on disk reads as none.
  const std::string path = folder + "/" + names[0];
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(40);
    f.put('\x7f');
  }
  EXPECT_FALSE(load_art_cache(folder));
}

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  return names;
}

TEST(ArtCache, TheChecksumIsTheSameHoweverTheBytesAreSplit) {
  const std::string bytes = encode_art_cache("v1", sample());
  ArtChecksum whole;
  whole.add(bytes);
  for (std::size_t part : {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{8}, std::size_t{13}}) {
    ArtChecksum split;
    for (std::size_t at = 0; at < bytes.size(); at += part) split.add(std::string_view(bytes).substr(at, part));
    EXPECT_EQ(split.value(), whole.value()) << "parts of " << part;
  }
  ArtChecksum other;
  other.add(bytes.substr(1));
  EXPECT_NE(other.value(), whole.value());
}

// A file written a group at a time reads back as the pieces of every group, whatever their
// order; until it is finished there is no file to read, and one given up leaves nothing behind.
TEST(ArtCache, AFileWrittenInPartsIsReadOnlyOnceWhole) {
  test::TempDir dir;
  const std::string folder = dir.file("cache");
  const std::vector<ArtPiece> all = sample();
  const std::vector<ArtPiece> first = {all[2]}, rest = {all[0], all[1]};
  {
    ArtCacheWriter writer;
    ASSERT_TRUE(writer.begin(folder, all.size()));
    ASSERT_TRUE(writer.add(encode_art_pieces(first)));
    EXPECT_FALSE(load_art_cache(folder)) << "half written";
  }  // given up unfinished
  EXPECT_TRUE(names_in(folder).empty()) << "no temporary file is left";

  ArtCacheWriter writer;
  ASSERT_TRUE(writer.begin(folder, all.size()));
  ASSERT_TRUE(writer.add(encode_art_pieces(first)));
  ASSERT_TRUE(writer.add(encode_art_pieces(rest)));
  EXPECT_FALSE(load_art_cache(folder)) << "not finished yet";
  ASSERT_TRUE(writer.finish());
  const auto back = load_art_cache(folder);
  ASSERT_TRUE(back);
  expect_same(*back, {all[2], all[0], all[1]});
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"art-" + std::string(art_code_key()) + ".bin"});

  // A writer that promised more pieces than it wrote makes a file that does not read.
  ArtCacheWriter short_one;
  ASSERT_TRUE(short_one.begin(folder, all.size() + 1));
  ASSERT_TRUE(short_one.add(encode_art_pieces(all)));
  ASSERT_TRUE(short_one.finish());
  EXPECT_FALSE(load_art_cache(folder));
}

}  // namespace
}  // namespace sd::art
