// idleshooter: the game, its headless runs and its scenario driver (see Cli.h).
#include "app/Cli.h"

int main(int argc, char** argv) { return app::runCli(argc, argv); }

#ifdef IDLE_SANITIZE
// The sanitizer build's leak check is for our code. Two things of the system
// libraries the window brings in would fail it at every exit:
// - the D-Bus library SDL loads keeps a block to the end, by design, and is
//   never unloaded, so it is named and left out;
// - libraries SDL and the GL loader unload at exit (the GL driver among them)
//   take the roots of what they still hold with them, and their frames can
//   then no longer be named; here nothing is unloaded, so the check still
//   sees those roots.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
// A run's standard error stays its own: no list of the suppressions used.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
extern "C" int dlclose(void*) { return 0; }
#endif
