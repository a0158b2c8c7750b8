// The install rules: into a scratch DESTDIR, every file is in its standard place (binary, data,
// desktop entry, metainfo, five icon sizes, manual page, licence); the installed binary finds
// its data there and nowhere else (moved away, it stops with a message naming where it looked),
// and holds no path of the checkout; the uninstall script removes exactly what was installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "run_helpers.hpp"

namespace sd::test {
namespace {

namespace fs = std::filesystem;

int sh(const std::string& cmd) {
  const int status = std::system((cmd + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::set<std::string> files_under(const fs::path& root) {
  std::set<std::string> out;
  if (!fs::exists(root)) return out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (!e.is_directory()) out.insert(fs::relative(e.path(), root).string());
  return out;
}

// A PNG's width and height from its header; {0, 0} for anything that is not a PNG.
std::pair<std::uint32_t, std::uint32_t> png_size(const fs::path& p) {
  const std::string b = read_file(p);
  if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || b.compare(12, 4, "IHDR") != 0) return {0, 0};
  auto be32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
  };
  return {be32(16), be32(20)};
}

const std::string kId = "io.github.stardrift.Stardrift";

class InstallRunTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(sh("DESTDIR=" + dest.path() + " cmake --install " + STARDRIFT_BUILD_DIR + " --prefix " + prefix), 0);
  }
  TempDir dest;
  const std::string prefix = "/opt/stardrift-test";
  const fs::path root = fs::path(dest.path()) / prefix.substr(1);
  const std::string bin = (root / "bin/stardrift").string();
};

TEST_F(InstallRunTest, EveryFileIsInItsStandardPlace) {
  for (const char* f :
       {"bin/stardrift", "share/stardrift/levels/level60.txt", "share/stardrift/fonts/DejaVuSans.ttf",
        "share/stardrift/fonts/LICENSE-DejaVu.txt", "share/man/man6/stardrift.6.gz", "share/doc/stardrift/LICENSE",
        "share/doc/stardrift/CHANGELOG.md", "share/doc/stardrift/copyright"})
    EXPECT_TRUE(fs::is_regular_file(root / f)) << f;
  // The desktop entry, the metainfo and the icons go by the one application id.
  const std::string desktop = read_file(root / ("share/applications/" + kId + ".desktop"));
  EXPECT_NE(desktop.find("Exec=stardrift\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("Icon=" + kId + "\n"), std::string::npos) << desktop;
  const std::string meta = read_file(root / ("share/metainfo/" + kId + ".metainfo.xml"));
  EXPECT_NE(meta.find("<id>" + kId + "</id>"), std::string::npos);
  EXPECT_NE(meta.find("<launchable type=\"desktop-id\">" + kId + ".desktop</launchable>"), std::string::npos);
  EXPECT_NE(meta.find(std::string("<release version=\"") + STARDRIFT_VERSION + "\""), std::string::npos)
      << "the release notes are this version's";
  EXPECT_EQ(meta.find('@'), std::string::npos) << "every placeholder is filled in";
  for (const std::uint32_t size : {48u, 64u, 128u, 256u, 512u}) {
    const std::string dir = std::to_string(size) + "x" + std::to_string(size);
    EXPECT_EQ(png_size(root / "share/icons/hicolor" / dir / "apps" / (kId + ".png")), std::make_pair(size, size))
        << dir;
  }
  // The manual page is the game's own help, in section 6.
  const std::string page = dest.outside("stardrift.6");
  fs::copy_file(root / "share/man/man6/stardrift.6.gz", page + ".gz");
  ASSERT_EQ(sh("gzip -d " + page + ".gz"), 0);
  const std::string man = read_file(page);
  EXPECT_NE(man.find(".TH STARDRIFT \"6\""), std::string::npos) << man.substr(0, 300);
  for (const char* option : {"headless", "data\\-dir", "assets", "fullscreen"})
    EXPECT_NE(man.find(std::string("\\-\\-") + option), std::string::npos) << option;
}

TEST_F(InstallRunTest, TheInstalledGameRunsOnItsOwnDataAndStopsWithoutIt) {
  TempDir data;
  const std::string run = "--headless --frames 5 --data-dir " + data.path() + " --report " + data.outside("r.json");
  const RunResult ran = run_program(bin, run);
  EXPECT_EQ(ran.exit_code, 0) << ran.out;
  EXPECT_NE(read_file(data.outside("r.json")).find("\"scene\": \"Main Menu\""), std::string::npos);

  // Its data moved away, it finds no other (not the source tree's) and says where it looked.
  const fs::path moved = fs::path(dest.path()) / "moved";
  fs::rename(root / "share/stardrift", moved);
  fs::remove(data.outside("r.json"));
  const RunResult lost = run_program(bin, run);
  EXPECT_EQ(lost.exit_code, 1) << lost.out;
  EXPECT_NE(lost.out.find("stardrift: error: no asset folder with the game's data was found: the installed data "
                          "should be in " +
                          (root / "share/stardrift").string()),
            std::string::npos)
      << lost.out;
  EXPECT_FALSE(fs::exists(data.outside("r.json")));
  // Named by --assets, the moved data serves again.
  const RunResult told = run_program(bin, run + " --assets " + moved.string());
  EXPECT_EQ(told.exit_code, 0) << told.out;
}

// The binary is the same whatever folder it was built in: no path of the checkout is in it.
// (A sanitizer build keeps the checkout's paths in its own records of source places, which
// the file-prefix map does not reach; the release build and the Debian package are checked.)
TEST_F(InstallRunTest, TheInstalledBinaryHoldsNoPathOfTheCheckout) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer build";
#endif
  const std::string checkout = fs::path(STARDRIFT_TEST_DATA).parent_path().string();
  ASSERT_FALSE(checkout.empty());
  EXPECT_EQ(read_file(bin).find(checkout), std::string::npos) << checkout;
}

TEST_F(InstallRunTest, UninstallRemovesExactlyWhatWasInstalled) {
  // Something of the user's own in the same tree stays.
  spit((root / "share/applications/other.desktop").string(), "[Desktop Entry]\n");
  ASSERT_EQ(sh(std::string(STARDRIFT_TEST_DATA) + "/../tools/uninstall.sh " + STARDRIFT_BUILD_DIR + " " + prefix + " " +
               dest.path()),
            0);
  EXPECT_EQ(files_under(root), (std::set<std::string>{"share/applications/other.desktop"}));
  EXPECT_FALSE(fs::exists(root / "share/stardrift"));
  EXPECT_FALSE(fs::exists(root / "share/doc/stardrift"));
}

TEST(InstallVersionTest, VersionIsPrinted) {
  const RunResult r = run_game("--version");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, std::string("stardrift ") + STARDRIFT_VERSION + "\n");
}

}  // namespace
}  // namespace sd::test
