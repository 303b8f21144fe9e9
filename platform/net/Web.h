// Web requests: an HTTP GET with a time-out, run off the game thread. The
// outcome reaches the game thread through Engine::post, so a routine that
// co_awaits the request resumes on the game thread with the result in place.
//
// Depends on: Engine (post, AsyncOp). Offers: the service interface, its
// installed instance, and FixedWeb, a service that never touches the network
// (scripted and headless runs, tests). CurlWeb.h and BrowserWeb.h have the
// real ones.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Engine.h"

namespace net {

enum class Outcome {
    Pending,
    Success,          // an answer with a status below 400
    ConnectionError,  // no network, DNS, refused, time-out, TLS, cancelled
    ProtocolError,    // an HTTP error status (400 and above)
};

// "ok", "offline", "http-error" (and "pending"): the words the scenario
// driver and --net use.
const char* outcomeName(Outcome o);
// The finished outcome of one of those words; false for any other text.
bool outcomeFromName(std::string_view name, Outcome& out);

// One request. The fields are written on the game thread just before `done`
// is set, and never change after.
struct WebRequest : eng::AsyncOp {
    Outcome outcome = Outcome::Pending;
    long status = 0;        // HTTP status, when an answer came
    bool timedOut = false;  // a ConnectionError because the time-out ran out
    std::string error;      // what went wrong, for the log
};

// The page fetched to tell whether the network works, and how long to wait.
struct ProbeSettings {
    static constexpr const char* kDefaultUrl = "https://www.example.com/";
    static constexpr double kDefaultTimeoutSeconds = 5;
    std::string url = kDefaultUrl;
    double timeoutSeconds = kDefaultTimeoutSeconds;
};

// A web request service. One at a time is installed: the latest made, until
// it goes. It must go before its engine; requests still running then end as
// cancelled connection errors.
class Web {
public:
    explicit Web(eng::Engine& engine);
    virtual ~Web();
    Web(const Web&) = delete;
    Web& operator=(const Web&) = delete;

    // The installed service, or nullptr (then there is no network).
    static Web* current();

    // Starts an HTTP GET of `url` that gives up after `timeoutSeconds`. Game
    // thread only. The request completes at the start of a later frame.
    virtual std::shared_ptr<WebRequest> get(const std::string& url, double timeoutSeconds) = 0;

    ProbeSettings probe;

protected:
    // Hands the outcome to the game thread (from any thread).
    void complete(const std::shared_ptr<WebRequest>& r, Outcome outcome, long status, bool timedOut,
                  std::string error);
    eng::Engine& engine_;

private:
    Web* previous_ = nullptr;
};

// The service on this build's real network: CurlWeb natively, BrowserWeb in
// the browser.
std::unique_ptr<Web> makeNetworkWeb(eng::Engine& engine);

// Every request ends, at the start of the next frame, with the outcome set
// here; nothing is sent anywhere.
class FixedWeb final : public Web {
public:
    explicit FixedWeb(eng::Engine& engine, Outcome outcome = Outcome::Success)
        : Web(engine), outcome_(outcome) {}
    void setOutcome(Outcome o) { outcome_ = o; }
    Outcome outcome() const { return outcome_; }
    // Requests made so far, and the address of the last one.
    int requests() const { return requests_; }
    const std::string& lastUrl() const { return lastUrl_; }
    std::shared_ptr<WebRequest> get(const std::string& url, double timeoutSeconds) override;

private:
    Outcome outcome_;
    int requests_ = 0;
    std::string lastUrl_;
};

}  // namespace net
