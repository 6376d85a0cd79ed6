/*
 * Passes the command line to runMain() and returns its result as the exit status.
 */
#include "shell/Main.h"

int main(int argc, char** argv) { return tintara::runMain(argc, argv); }
