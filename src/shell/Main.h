#pragma once
// The program: options, the back-end, start-up and the loop.
namespace tintara {
int runMain(int argc, char** argv);
}
