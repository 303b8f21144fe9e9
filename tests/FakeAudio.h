// An audio output that records what it was asked, for tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"

namespace test {

// Records audio calls in a log held jointly by the fake output and whoever made it, so a test can
// still read it once the output is gone.
struct AudioLog {
    struct Voice {
        int id;
        float gain;
    };
    std::vector<Voice> started;
    std::vector<int> loaded;
    int stops = 0;
    bool paused = false;
    bool opened = false;
    int count(int id) const {
        int n = 0;
        // A match adds 1, so starts of 3, 5, 3 give count(3) == 2.
        for (const Voice& v : started) n += v.id == id;
        return n;
    }
};

class FakeOutput final : public eng::AudioOutput {
public:
    explicit FakeOutput(std::shared_ptr<AudioLog> log, bool opens = true) : log_(std::move(log)), opens_(opens) {}
    // Sets why only on refusal; the other calls record whether or not this succeeded.
    bool open(std::string& why) override {
        if (!opens_) why = "no device here";
        log_->opened = opens_;
        return opens_;
    }
    void load(int id, const std::vector<int16_t>&, int) override { log_->loaded.push_back(id); }
    void start(int id, float gain) override { log_->started.push_back({id, gain}); }
    // Leaves started as it is, so count covers voices already stopped too.
    void stopAll() override { ++log_->stops; }
    void setPaused(bool p) override { log_->paused = p; }

private:
    std::shared_ptr<AudioLog> log_;
    bool opens_;
};

}  // namespace test
