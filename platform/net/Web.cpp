/*
 * Keeps track of the installed web service and carries outcomes to the game thread. Services form
 * a stack through previous_: a new one covers the last, and its destructor uncovers it again. Both
 * the real and the fixed service finish requests through complete(), so callers see the same
 * timing rules.
 */
#include "platform/net/Web.h"

#include <utility>

namespace net {

namespace {
Web* g_current = nullptr;
}

const char* outcomeName(Outcome o) {
    switch (o) {
        case Outcome::Pending: return "pending";
        case Outcome::Success: return "ok";
        case Outcome::ConnectionError: return "offline";
        case Outcome::ProtocolError: return "http-error";
    }
    return "?";
}

bool outcomeFromName(std::string_view name, Outcome& out) {
    // Pending is left out, so "pending" gives false, and `out` stays untouched on failure.
    for (Outcome o : {Outcome::Success, Outcome::ConnectionError, Outcome::ProtocolError})
        if (name == outcomeName(o)) {
            out = o;
            return true;
        }
    return false;
}

Web::Web(eng::Engine& engine) : engine_(engine), previous_(g_current) { g_current = this; }

Web::~Web() {
    // A service that has been covered by a later one must not displace it.
    if (g_current == this) g_current = previous_;
}

Web* Web::current() { return g_current; }

void Web::complete(const std::shared_ptr<WebRequest>& r, Outcome outcome, long status, bool timedOut,
                   std::string error) {
    // Only the posted call touches the request's fields: the game thread
    // never sees them half written.
    engine_.post([r, outcome, status, timedOut, error = std::move(error)]() mutable {
        r->outcome = outcome;
        r->status = status;
        r->timedOut = timedOut;
        r->error = std::move(error);
        // Set last, so whoever sees `done` finds the other fields filled in.
        r->done.store(true);
    });
}

std::shared_ptr<WebRequest> FixedWeb::get(const std::string& url, double /*timeoutSeconds*/) {
    ++requests_;
    lastUrl_ = url;
    auto r = std::make_shared<WebRequest>();
    switch (outcome_) {
        case Outcome::Success: complete(r, Outcome::Success, 200, false, {}); break;
        case Outcome::ProtocolError: complete(r, Outcome::ProtocolError, 503, false, "HTTP 503"); break;
        // Also takes Pending, so the request still ends.
        default: complete(r, Outcome::ConnectionError, 0, false, "no network"); break;
    }
    return r;
}

}  // namespace net
