#include "platform/core/Log.h"

#include <cstdio>

namespace eng {

void Log::info(std::string text) { add(false, std::move(text)); }
void Log::error(std::string text) { add(true, std::move(text)); }

void Log::add(bool error, std::string text) {
    if (echo_) std::fprintf(stderr, "%s%s\n", error ? "[error] " : "", text.c_str());
    // Bound memory in very long runs: keep the newest lines only.
    constexpr size_t kMax = 20000;
    if (lines_.size() >= kMax) {
        size_t drop = kMax / 2;
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<long>(drop));
        taken_ = taken_ > drop ? taken_ - drop : 0;
    }
    lines_.push_back({error, std::move(text)});
}

std::vector<Log::Line> Log::take() {
    std::vector<Line> out(lines_.begin() + static_cast<long>(taken_), lines_.end());
    taken_ = lines_.size();
    return out;
}

bool Log::contains(std::string_view text) const {
    for (auto& l : lines_)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

void Log::clear() {
    lines_.clear();
    taken_ = 0;
}

}  // namespace eng
