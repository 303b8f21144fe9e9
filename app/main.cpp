// idleshooter: the game, its headless runs and its scenario driver (see Cli.h).
#include "app/Cli.h"

int main(int argc, char** argv) { return app::runCli(argc, argv); }
