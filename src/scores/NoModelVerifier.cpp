// A build without the rules' replay check: no verifier, so nothing is accepted.
#include "scores/Verifier.h"

namespace scores {

std::unique_ptr<Verifier> makeModelVerifier() { return nullptr; }

}  // namespace scores
