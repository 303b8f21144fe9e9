// The engine's log and error log. The newest lines are kept in memory (a
// bounded tail, so a long run does not grow) for tests and the scenario
// driver; a sink set by the application also gets every line as it is
// written (standard error, a log file).
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Log {
public:
    enum class Level { Info, Warning, Error };
    struct Line {
        bool error = false;  // level Error
        std::string text;
        Level level = Level::Info;
    };
    using Sink = std::function<void(Level, const std::string&)>;

    // How many lines the tail keeps.
    static constexpr size_t kTail = 2000;

    void info(std::string text);
    void warning(std::string text);
    void error(std::string text);

    // The newest lines (at most kTail, errors included), oldest first.
    const std::deque<Line>& lines() const { return lines_; }
    // The lines written since the previous take() that are still in the
    // tail, oldest first.
    std::vector<Line> take();
    bool contains(std::string_view text) const;
    void clear();
    // Every line goes to the sink too as it is written; an empty one stops it.
    void setSink(Sink sink) { sink_ = std::move(sink); }
    // Echo warnings and errors to standard error as they are written.
    void setEcho(bool echo);

private:
    void add(Level level, std::string text);
    std::deque<Line> lines_;
    size_t untaken_ = 0;  // lines at the end of the tail not yet taken
    Sink sink_;
};

}  // namespace eng
