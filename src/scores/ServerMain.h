#pragma once
// The command line of tintara-scores, shared by the real server and the one the tests
// run with a scripted verifier.
#include <memory>

#include "scores/Verifier.h"

namespace scores {

int serverMain(int argc, char** argv, std::shared_ptr<Verifier> verifier);

}  // namespace scores
