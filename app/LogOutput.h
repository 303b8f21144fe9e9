// Where the engine's log goes outside the game: warnings and errors to the
// error stream of every front end, and for the window also to a small
// rotating file in the user's state folder, so a failed save or a damaged
// value leaves a trace after the window has gone.
//
// Depends on: Log, spdlog. Offers: sendLogTo for Session.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

namespace eng {
class Log;
}

namespace app {

// The rotating file: at most kLogFiles files of kLogFileBytes each.
inline constexpr size_t kLogFileBytes = 512 * 1024;
inline constexpr size_t kLogFiles = 3;

// Sends the warnings and errors of `log` to `err` (which must outlive the
// log) from now on. With a `file`, also there; false with `why` when that
// file cannot be written (the error stream still gets them).
bool sendLogTo(eng::Log& log, std::ostream& err, const std::string& file, std::string& why);

// $XDG_STATE_HOME/<folder>/<folder>.log, else ~/.local/state/<folder>/<folder>.log.
std::string defaultLogFile(const std::string& folder);

}  // namespace app
