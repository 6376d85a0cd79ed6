#pragma once
// The program: options, the back-end, start-up and the loop.
#include <utility>

namespace tintara {
int runMain(int argc, char** argv);
// The portrait window (9:16) that fits a display's usable area.
std::pair<int, int> portraitFit(int usableWidth, int usableHeight);
}  // namespace tintara
