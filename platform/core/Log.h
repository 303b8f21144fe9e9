// The engine's log and error log. Lines are kept in memory so tests and the
// scenario driver can read them; optionally echoed to standard error.
#pragma once

#include <string>
#include <vector>

namespace eng {

class Log {
public:
    struct Line {
        bool error = false;
        std::string text;
    };

    void info(std::string text);
    void error(std::string text);

    // Every line written so far (errors included), oldest first.
    const std::vector<Line>& lines() const { return lines_; }
    // The lines written since the previous take(), oldest first.
    std::vector<Line> take();
    bool contains(std::string_view text) const;
    void clear();
    // Echo each line to standard error as it is written ("[error] " prefix for errors).
    void setEcho(bool echo) { echo_ = echo; }

private:
    void add(bool error, std::string text);
    std::vector<Line> lines_;
    size_t taken_ = 0;
    bool echo_ = false;
};

}  // namespace eng
