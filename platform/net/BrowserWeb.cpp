/*
 * Runs each request as a fetch in the page and turns the way it ends into an outcome. get() files
 * the request under a number and hands that number to the JavaScript, which passes it back through
 * idleWebFinished; finished() then looks the request up, takes it out and completes it. What is
 * still filed when the service goes is completed as cancelled.
 */
#include "platform/net/BrowserWeb.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>

// The page's side, in JavaScript; EM_JS functions live at global scope.
// clang-format off
EM_JS_DEPS(idleBrowserWeb, "$UTF8ToString");
// The timer covers the wait for the response, not its body, as it is cleared once fetch resolves.
// An abort and a network failure both land in catch, so timedOut, set before the abort, is what
// tells 2 from 1.
EM_JS(void, browserFetch, (int id, const char* url, double timeoutMs), {
    const u = UTF8ToString(url);
    const ctl = new AbortController();
    let timedOut = false;
    const timer = setTimeout(() => { timedOut = true; ctl.abort(); }, timeoutMs);
    fetch(u, {mode: 'no-cors', cache: 'no-store', credentials: 'omit', signal: ctl.signal})
        .then((r) => {
            clearTimeout(timer);
            try { if (r.body) r.body.cancel(); } catch (e) {}  // the status is all the check needs
            const opaque = r.type === 'opaque' || r.type === 'opaqueredirect';
            _idleWebFinished(id, 0, opaque ? 0 : r.status);
        })
        .catch(() => { clearTimeout(timer); _idleWebFinished(id, timedOut ? 2 : 1, 0); });
});
// clang-format on

namespace net {

namespace {


bool httpUrl(const std::string& url) {
    auto starts = [&](const char* p) {
        const std::string s(p);
        if (url.size() < s.size()) return false;
        // ASCII only: a byte of a UTF-8 address is never a letter of the scheme.
        return std::equal(s.begin(), s.end(), url.begin(), [](char a, char b) {
            return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
        });
    };
    return starts("http://") || starts("https://");
}

}  // namespace

BrowserWeb::BrowserWeb(eng::Engine& engine) : Web(engine) {}

BrowserWeb::~BrowserWeb() {
    for (auto& [id, r] : running_) complete(r, Outcome::ConnectionError, 0, false, "cancelled");
    running_.clear();
}

std::shared_ptr<WebRequest> BrowserWeb::get(const std::string& url, double timeoutSeconds) {
    auto r = std::make_shared<WebRequest>();
    if (!httpUrl(url)) {
        complete(r, Outcome::ConnectionError, 0, false, "only http and https addresses are fetched: " + url);
        return r;
    }
    const int id = next_++;
    running_[id] = r;
    // NaN, infinity, zero and negative times become 1 ms; 2.5 s becomes 2500.
    const double ms = std::isfinite(timeoutSeconds) && timeoutSeconds > 0 ? timeoutSeconds * 1000.0 : 1.0;
    browserFetch(id, url.c_str(), ms);
    return r;
}

void BrowserWeb::finished(int id, int how, int status) {
    auto it = running_.find(id);
    if (it == running_.end()) return;
    std::shared_ptr<WebRequest> r = std::move(it->second);
    // Out of the map before completing, so a second report of the same id finds nothing.
    running_.erase(it);
    // An opaque answer comes as how 0, status 0, and so falls through to Success.
    if (how == 2) complete(r, Outcome::ConnectionError, 0, true, "timed out");
    else if (how != 0) complete(r, Outcome::ConnectionError, 0, false, "the fetch failed (no network?)");
    else if (status >= 400) complete(r, Outcome::ProtocolError, status, false, "HTTP status " + std::to_string(status));
    else complete(r, Outcome::Success, status, false, "");
}

std::unique_ptr<Web> makeNetworkWeb(eng::Engine& engine) { return std::make_unique<BrowserWeb>(engine); }

}  // namespace net

extern "C" EMSCRIPTEN_KEEPALIVE void idleWebFinished(int id, int how, int status) {
    if (auto* w = dynamic_cast<net::BrowserWeb*>(net::Web::current())) w->finished(id, how, status);
}
