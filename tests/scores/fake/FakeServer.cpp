// tintara-scores with the tests' scripted verifier.
#include "scores/FakeVerifier.h"
#include "scores/ServerMain.h"

int main(int argc, char** argv) {
  return scores::serverMain(argc, argv, std::make_shared<scores::test::FakeVerifier>());
}
