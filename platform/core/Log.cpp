/*
 * Every level funnels into add(), which feeds the sink first and then the bounded tail; untaken_
 * marks how much of the tail's end take() still owes.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace eng {

void Log::info(std::string text) { add(Level::Info, std::move(text)); }
void Log::warning(std::string text) { add(Level::Warning, std::move(text)); }
void Log::error(std::string text) { add(Level::Error, std::move(text)); }

// Shares the one sink with setSink, so either value replaces a sink set earlier.
void Log::setEcho(bool echo) {
    if (!echo) {
        sink_ = {};
        return;
    }
    sink_ = [](Level level, const std::string& text) {
        if (level == Level::Info) return;
        std::fprintf(stderr, "%s%s\n", level == Level::Error ? "[error] " : "[warning] ", text.c_str());
    };
}

void Log::add(Level level, std::string text) {
    if (sink_) sink_(level, text);
    if (lines_.size() >= kTail) lines_.pop_front();
    lines_.push_back({level == Level::Error, std::move(text), level});
    // With 2000 lines all untaken, another drops the oldest and the count stays 2000, keeping
    // take()'s start inside the tail.
    untaken_ = std::min(untaken_ + 1, lines_.size());
}

std::vector<Log::Line> Log::take() {
    // Copied, so contains() still finds taken lines.
    std::vector<Line> out(lines_.end() - static_cast<long>(untaken_), lines_.end());
    untaken_ = 0;
    return out;
}

bool Log::contains(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const Line& l) { return l.text.find(text) != std::string::npos; });
}

void Log::clear() {
    lines_.clear();
    untaken_ = 0;
}

}  // namespace eng
