/*
 * Routes the engine's warnings and errors into an spdlog logger that writes to a stream and, when
 * asked, to a rotating file. The engine's log holds the logger through its sink function, so the
 * two live and die together.
 */
#include "app/LogOutput.h"

#include "platform/core/UserFolders.h"


#include <cstdlib>
#include <ostream>
#include <vector>

#include <spdlog/logger.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>

#include "app/App.h"
#include "platform/core/Log.h"

namespace app {

bool sendLogTo(eng::Log& log, std::ostream& err, const std::string& file, std::string& why) {
    auto stream = std::make_shared<spdlog::sinks::ostream_sink_mt>(err, true);
    stream->set_pattern(std::string(kAppName) + ": %l: %v");
    stream->set_level(spdlog::level::warn);
    std::vector<spdlog::sink_ptr> sinks{stream};
    bool ok = true;
    if (!file.empty()) {
        // The file sink opens its file while it is constructed, so an unusable path shows up here
        // as an exception. The stream sink is already in the list, so logging still works without
        // the file.
        try {
            auto rotating = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(file, kLogFileBytes, kLogFiles);
            rotating->set_pattern("%Y-%m-%d %H:%M:%S.%e %l: %v");
            rotating->set_level(spdlog::level::warn);
            sinks.push_back(rotating);
        } catch (const spdlog::spdlog_ex& ex) {
            why = "cannot write the log file " + file + ": " + ex.what();
            ok = false;
        }
    }
    // Not registered: each log has its own, which goes with the log's sink.
    auto logger = std::make_shared<spdlog::logger>(kAppName, sinks.begin(), sinks.end());
    logger->set_level(spdlog::level::warn);
    // Flushing at warn level writes out each forwarded line at once, so it survives a later crash.
    logger->flush_on(spdlog::level::warn);
    log.setSink([logger](eng::Log::Level level, const std::string& text) {
        if (level == eng::Log::Level::Info) return;
        logger->log(level == eng::Log::Level::Error ? spdlog::level::err : spdlog::level::warn, "{}", text);
    });
    return ok;
}

// Without a state folder the path becomes relative: folder "game" gives game/game.log.
std::string defaultLogFile(const std::string& folder) {
    const std::string dir = eng::userFolder(eng::UserFolder::State, folder);
    return (dir.empty() ? folder : dir) + "/" + folder + ".log";
}

}  // namespace app
