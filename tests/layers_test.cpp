// Every #include "…" under src/ goes down the layers, never up: a folder may include only
// itself and the folders below it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The key is the folder of the including file, the value the folders it may name, itself among
// them. Permission does not carry over from one entry to another, so each set has to be complete.
// The sets of menus, macros and files are the same, which makes these three one layer.
const std::map<std::string, std::set<std::string>> kAllowed = {
    {"model", {"model"}},
    {"formats", {"formats", "model"}},
    {"hostfs", {"hostfs"}},
    {"fat", {"fat", "hostfs"}},
    {"pc", {"pc", "fat", "hostfs"}},
    {"screen", {"screen", "pc", "model"}},
    {"menus", {"menus", "macros", "files", "screen", "pc", "formats", "model"}},
    {"macros", {"menus", "macros", "files", "screen", "pc", "formats", "model"}},
    {"files", {"menus", "macros", "files", "screen", "pc", "formats", "model"}},
    {"shell", {"shell", "menus", "macros", "files", "screen", "pc", "formats", "model"}},
    {"term", {"term", "pc", "model", "fat", "hostfs"}},
    {"tryout", {"tryout", "pc", "formats", "model"}},
    {"web", {"web", "pc", "model", "fat"}},
    {"tools", {"tools", "formats", "model", "fat", "hostfs"}},
    // The composition root, the programs' entry points: a host joined to the editor and the
    // try-out.
    {"app",
     {"app", "web", "term", "shell", "menus", "macros", "files", "screen", "tryout", "pc",
      "formats", "model", "fat", "hostfs"}},
};

std::vector<std::string> upwardIncludes(const fs::path& src) {
  std::vector<std::string> faults;
  // Captures the part before the first slash, so "macros/key_recorder.h" gives macros. Angle
  // brackets and quoted names without a folder do not match. A path starting with ../ captures the
  // two dots, which no set contains, and is reported.
  const std::regex include(R"(^\s*#\s*include\s*"([^/"]+)/[^"]*")");
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const std::string rel = fs::relative(entry.path(), src).generic_string();
    // A file lying directly in src has no slash, so its whole name is looked up and it is reported
    // as having no place.
    const std::string folder = rel.substr(0, rel.find('/'));
    const auto allowed = kAllowed.find(folder);
    if (allowed == kAllowed.end()) {
      faults.push_back(rel + ": a folder that has no place in the layers");
      continue;
    }
    std::ifstream in(entry.path());
    std::string line;
    // Counts from 1 and advances for skipped lines too, so the report gives the real position in
    // the file.
    for (int number = 1; std::getline(in, line); ++number) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string target = m[1];
      if (allowed->second.count(target)) continue;
      std::string fault = rel;
      fault.append(":").append(std::to_string(number)).append(": includes ").append(target);
      fault.append("/, which is not below ").append(folder).append("/");
      faults.push_back(std::move(fault));
    }
  }
  return faults;
}

TEST(Layers, NoIncludeGoesUp) {
  const std::vector<std::string> faults = upwardIncludes(MME_SOURCE_DIR);
  std::string report;
  // Joins every fault into one message, so a single run shows them all.
  for (const std::string& f : faults) report += f + "\n";
  EXPECT_TRUE(faults.empty()) << report;
}

}  // namespace
