/*
 * Starts the scores server with the verifier that makeModelVerifier builds.
 */
#include "scores/ServerMain.h"

int main(int argc, char** argv) {
  std::shared_ptr<scores::Verifier> verifier = scores::makeModelVerifier();
  return scores::serverMain(argc, argv, verifier);
}
