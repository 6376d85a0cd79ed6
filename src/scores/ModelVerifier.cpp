// Replays a submission on the game's rules. Compiled only where the rules' replay
// check is part of the tree (see CMakeLists.txt); NoModelVerifier.cpp stands in otherwise.
#include "model/Replay.h"
#include "scores/Verifier.h"

namespace scores {
namespace model = tintara::model;
namespace {

class ModelVerifier : public Verifier {
 public:
  Verdict verify(std::string_view payloadText) override {
    const model::ReplayCheck check = model::verifyReplay(payloadText);
    Verdict verdict;
    using Status = decltype(check.status);
    if (check.status == Status::Reached) verdict.status = Verdict::Status::Reached;
    else if (check.status == Status::NotReached) verdict.status = Verdict::Status::NotReached;
    else verdict.status = Verdict::Status::Refused;
    verdict.reason = std::string(check.reason);
    verdict.mode = std::string(check.mode);
    verdict.seed = static_cast<std::uint32_t>(check.seed);
    verdict.recordedScore = static_cast<std::int64_t>(check.recordedScore);
    verdict.reachedScore = static_cast<std::int64_t>(check.reachedScore);
    verdict.shots = static_cast<std::int64_t>(check.shots);
    return verdict;
  }
};

}  // namespace

std::unique_ptr<Verifier> makeModelVerifier() { return std::make_unique<ModelVerifier>(); }

}  // namespace scores
