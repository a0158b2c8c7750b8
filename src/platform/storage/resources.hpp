// Text resources by name, read from the game's asset folder.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/world.hpp"

namespace sd {

// A text resource named N is the file N.txt anywhere under the asset folder (so "level12" is
// levels/level12.txt). Names are looked up in an index of the folder made on first use; a name
// is never turned into a path, so no name can reach outside the folder.
class Resources : public Service {
public:
  static constexpr std::size_t kMaxTextBytes = 1 << 20;

  // Uses `dir` when not empty; otherwise the first folder that exists of: the installed data
  // (installed_folder()) and assets/ beside the executable (the build tree holds a link of that
  // name to the source tree's assets). Nothing else: an installed game whose data is gone
  // finds none. Returns the folder chosen, empty when none exists.
  const std::string& choose(const std::string& dir);
  // The folder `choose` would take, without choosing it: empty when none exists.
  static std::string locate(const std::string& dir);
  const std::string& folder() const { return folder_; }

  // The whole text, or nothing when there is no such resource or it cannot be read; `why`, when
  // given, then says which of the two and for what reason.
  std::optional<std::string> text(std::string_view name, std::string* why = nullptr);
  // Whether a resource of that name is in the folder (readable or not).
  bool has(std::string_view name);

  // The folder of the running executable, empty when the platform does not tell.
  static std::string executable_folder();
  // Where an installed game's data is: the install layout's path from the executable's folder
  // (../share/stardrift by default); empty when the executable's folder is not known.
  static std::string installed_folder();

private:
  void index();
  std::string folder_;
  bool indexed_ = false;
  std::map<std::string, std::string, std::less<>> paths_;  // name -> file
};

}  // namespace sd
