// The ways to drive a Session, one for each mode of the command line: the
// window (played by a person), the headless run (the game played from its
// start button for a while, as fast as the machine allows, then a summary),
// the screenshot (the game scene after some seconds, written as a PNG) and
// the scenario script. Each sets up its Session from the options and owns
// only what is its own: a window, a renderer, a progress bar, a script.
//
// Depends on: Session, Script, Render, Window. Offers: one runner per mode
// for Cli, all of the same shape.
#pragma once

#include <iosfwd>

#include "app/Cli.h"
#include "app/Session.h"

namespace app {

// What every mode takes from the command line alike; a mode then says where
// its save and clock come from.
SessionOptions sessionOptions(const CliOptions& opt);

// Each returns the exit status. runWindow is the window natively
// (app/WindowFrontEnd.cpp) and the page in the browser (app/PageFrontEnd.cpp).
int runWindow(const CliOptions& opt, std::istream& in, std::ostream& out, std::ostream& err);
int runHeadless(const CliOptions& opt, std::istream& in, std::ostream& out, std::ostream& err);
int runScreenshot(const CliOptions& opt, std::istream& in, std::ostream& out, std::ostream& err);
int runScript(const CliOptions& opt, std::istream& in, std::ostream& out, std::ostream& err);
// app/SaveCommands.cpp: save export / import (exit 0 done, 1 not done).
int runSaveExport(const CliOptions& opt, std::istream& in, std::ostream& out, std::ostream& err);
int runSaveImport(const CliOptions& opt, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace app
