// The page's sound: the browser's WebAudio, one buffer an effect. The
// context starts on the player's first touch or click (browsers let sound
// start only from a gesture) and is suspended while the tab is hidden or the
// page loses focus. The volume is kept in the page's localStorage, as the
// config folder of the page's file system is not kept.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio/DeviceAudio.h"

namespace {

// The script bodies below call these two library functions, and this makes the linker include
// them.
EM_JS_DEPS(idleWebAudio, "$UTF8ToString,$stringToNewUTF8");

// Builds the state the other script functions share in Module.idleAudio and returns 0 where there
// is no WebAudio or no document. The gesture and focus listeners resume the context only while
// `away` is false, so coming back to the tab does not undo a pause set by the game.
EM_JS(int, idleAudioOpen, (), {
    const C = globalThis.AudioContext || globalThis.webkitAudioContext;
    if (!C || typeof document === 'undefined') return 0;
    const a = { ctx: new C(), buffers: [], voices: new Set(), away: false };
    Module.idleAudio = a;
    const wake = () => { if (!a.away && a.ctx.state !== 'running') a.ctx.resume(); };
    for (const ev of ['pointerdown', 'touchend', 'keydown']) document.addEventListener(ev, wake, { capture: true });
    const away = () => { a.ctx.suspend(); };
    const back = () => { if (!a.away) a.ctx.resume(); };
    document.addEventListener('visibilitychange', () => { document.hidden ? away() : back(); });
    globalThis.addEventListener('blur', away);
    globalThis.addEventListener('focus', back);
    return 1;
});

// HEAP16 is indexed in 2-byte units, hence the address shifted right by one. The samples are
// copied into the browser's own float buffer, so the caller's vector may go afterwards. A buffer
// needs at least one frame, so an empty effect becomes a single silent sample.
EM_JS(void, idleAudioLoad, (int id, const short* samples, int count, int rate), {
    const a = Module.idleAudio;
    if (!a) return;
    const b = a.ctx.createBuffer(1, Math.max(1, count), rate);
    const d = b.getChannelData(0);
    const s = HEAP16.subarray(samples >> 1, (samples >> 1) + count);
    for (let i = 0; i < count; ++i) d[i] = s[i] / 32768;
    a.buffers[id] = b;
});

// A source node can play only once, so each start makes a new one and keeps it in `voices` until
// it ends, where stopAll can reach it. A start while the context is not running is dropped and not
// queued, so resuming brings no burst of old sounds.
EM_JS(void, idleAudioStart, (int id, float gain), {
    const a = Module.idleAudio;
    if (!a || !a.buffers[id] || a.ctx.state !== 'running') return;
    const src = a.ctx.createBufferSource();
    src.buffer = a.buffers[id];
    const g = a.ctx.createGain();
    g.gain.value = gain;
    src.connect(g).connect(a.ctx.destination);
    a.voices.add(src);
    src.onended = () => a.voices.delete(src);
    src.start();
});

// Each stop has its own catch, so one voice that throws does not keep the rest sounding.
EM_JS(void, idleAudioStopAll, (), {
    const a = Module.idleAudio;
    if (!a) return;
    for (const v of a.voices) { try { v.stop(); } catch (e) {} }
    a.voices.clear();
});

// `away` is recorded as well as acted on, because the listeners made at opening read it later.
EM_JS(void, idleAudioPause, (int paused), {
    const a = Module.idleAudio;
    if (!a) return;
    a.away = !!paused;
    if (paused) a.ctx.suspend(); else a.ctx.resume();
});

// Merely touching localStorage can throw where the browser blocks it, so that counts as nothing
// kept. The returned string is allocated on the heap and the caller must free it.
EM_JS(char*, idleVolumeLoad, (), {
    let v = null;
    try { v = globalThis.localStorage && localStorage.getItem('idleshooter.effects'); } catch (e) {}
    return v ? stringToNewUTF8(v) : 0;
});

EM_JS(int, idleVolumeSave, (const char* name), {
    try { localStorage.setItem('idleshooter.effects', UTF8ToString(name)); return 1; } catch (e) { return 0; }
});

// Holds no state of its own: everything lives in Module.idleAudio, so two instances would share
// one context and one set of buffers.
class WebAudioOutput final : public eng::AudioOutput {
public:
    bool open(std::string& why) override {
        if (idleAudioOpen()) return true;
        why = "this browser has no WebAudio";
        return false;
    }
    void load(int id, const std::vector<int16_t>& samples, int rate) override {
        idleAudioLoad(id, samples.data(), static_cast<int>(samples.size()), rate);
    }
    void start(int id, float gain) override { idleAudioStart(id, gain); }
    void stopAll() override { idleAudioStopAll(); }
    void setPaused(bool paused) override { idleAudioPause(paused ? 1 : 0); }
};

class PageVolumeStore final : public eng::VolumeStore {
public:
    std::optional<eng::Volume> load(std::string& warning) override {
        char* kept = idleVolumeLoad();
        if (!kept) return std::nullopt;
        eng::Volume v;
        const bool ok = eng::volumeFromName(kept, v);
        // Freed only after the name has been parsed, since `kept` is read by the call above.
        std::free(kept);
        // An unknown name warns, while a missing one returned earlier without a word.
        if (!ok) warning = "the kept volume is not one of off, low, medium, high";
        return ok ? std::optional<eng::Volume>(v) : std::nullopt;
    }
    bool save(eng::Volume v, std::string& why) override {
        if (idleVolumeSave(eng::volumeName(v))) return true;
        why = "the page's localStorage refused it";
        return false;
    }
};

}  // namespace

namespace eng {

std::unique_ptr<AudioOutput> makeDeviceOutput() { return std::make_unique<WebAudioOutput>(); }
// The app's name is not used, as the storage key is fixed in the script functions.
std::unique_ptr<VolumeStore> makePlayerVolumeStore(const std::string&) { return std::make_unique<PageVolumeStore>(); }

}  // namespace eng
