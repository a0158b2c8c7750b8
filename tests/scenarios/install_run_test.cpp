// The install rules: into a scratch DESTDIR, the installed binary finds its assets and runs
// headless from there; the desktop entry and the icon are in their standard places; the
// uninstall script removes exactly what was installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "common/png_read.hpp"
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

TEST(InstallRunTest, InstalledGameRunsFromItsPrefixAndUninstallRemovesExactlyThat) {
  TempDir dest;
  const std::string prefix = "/opt/stardrift-test";
  ASSERT_EQ(sh("DESTDIR=" + dest.path() + " cmake --install " + STARDRIFT_BUILD_DIR + " --prefix " + prefix), 0);
  const fs::path root = fs::path(dest.path()) / prefix.substr(1);
  EXPECT_TRUE(fs::exists(root / "bin/stardrift"));
  EXPECT_TRUE(fs::exists(root / "share/stardrift/levels/level60.txt"));
  EXPECT_TRUE(fs::exists(root / "share/stardrift/fonts/LICENSE-DejaVu.txt"))
      << "the font licence sits beside the fonts";
  const std::string desktop = read_file(root / "share/applications/stardrift.desktop");
  EXPECT_NE(desktop.find("Exec=stardrift\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("Icon=stardrift\n"), std::string::npos) << desktop;
  const fs::path icon = root / "share/icons/hicolor/256x256/apps/stardrift.png";
  std::string why;
  const Image png = read_png(icon.string(), &why);
  ASSERT_TRUE(png.has_pixels()) << why;
  EXPECT_EQ(png.width, 256);
  EXPECT_EQ(png.height, 256);

  // Run from the installed place: the assets are found in share/stardrift, nothing from the
  // source tree.
  TempDir data;
  const std::string bin = (root / "bin/stardrift").string();
  const int code = sh(bin + " --headless --frames 5 --data-dir " + data.path() + " --report " + data.outside("r.json"));
  EXPECT_EQ(code, 0);
  EXPECT_NE(read_file(data.outside("r.json")).find("\"scene\": \"Main Menu\""), std::string::npos);

  // Something of the user's own in the same tree stays.
  fs::create_directories(root / "share/applications");
  spit((root / "share/applications/other.desktop").string(), "[Desktop Entry]\n");
  ASSERT_EQ(sh(std::string(STARDRIFT_TEST_DATA) + "/../tools/uninstall.sh " + STARDRIFT_BUILD_DIR + " " + prefix + " " +
               dest.path()),
            0);
  EXPECT_EQ(files_under(root), (std::set<std::string>{"share/applications/other.desktop"}));
  EXPECT_FALSE(fs::exists(root / "share/stardrift"));
}

TEST(InstallRunTest, VersionIsPrinted) {
  const RunResult r = run_game("--version");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, std::string("stardrift ") + STARDRIFT_VERSION + "\n");
}

}  // namespace
}  // namespace sd::test
