#pragma once
// The program: options, the back-end, start-up and the loop.
#include <filesystem>
#include <utility>
#include <vector>

namespace tintara {
int runMain(int argc, char** argv);
// The portrait window (9:16) that fits a display's usable area.
std::pair<int, int> portraitFit(int usableWidth, int usableHeight);
// Where the generated resources may stand, seen from the binary's folder: res/
// beside it (a build tree), then the installed share/tintara.
std::vector<std::filesystem::path> resourceCandidates(const std::filesystem::path& binaryDir);
// The first candidate that holds the art; the first of all when none does.
std::filesystem::path findResourceDirectory(const std::filesystem::path& binaryDir);
}  // namespace tintara
