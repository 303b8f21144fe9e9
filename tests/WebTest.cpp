// The web request service against a tiny HTTP server of the test's own on
// 127.0.0.1, and the fixed service that scripted runs use.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/net/CurlWeb.h"
#include "platform/net/Web.h"

using namespace std::chrono_literals;

namespace {

// Answers GET /ok with 200, /missing with 404, /broken with 500, takes
// GET /hang without ever answering, and answers /big (200) and /big-missing
// (404) with a body said to be 1 GiB, sent for as long as the client reads
// (256 MiB at most). Loopback only.
class TinyServer {
public:
    TinyServer() {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_, 16) != 0)
            return;
        socklen_t len = sizeof addr;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~TinyServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (int fd : held_) ::close(fd);
        ::close(listen_);
    }
    int port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int requests() const { return requests_.load(); }
    // Bytes of body sent for the last /big answer.
    long long bodySent() const { return bodySent_.load(); }

private:
    void serve() {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) continue;
            std::string req = readRequest(fd);
            ++requests_;
            if (req.rfind("GET /hang", 0) == 0) {
                held_.push_back(fd);  // accepted, never answered
                continue;
            }
            if (req.rfind("GET /big ", 0) == 0 || req.rfind("GET /big-missing ", 0) == 0) {
                sendBig(fd, req.rfind("GET /big ", 0) == 0 ? "200 OK" : "404 Not Found");
                ::close(fd);
                continue;
            }
            std::string status = "404 Not Found";
            if (req.rfind("GET /ok ", 0) == 0) status = "200 OK";
            else if (req.rfind("GET /broken ", 0) == 0) status = "500 Internal Server Error";
            std::string resp = "HTTP/1.1 " + status + "\r\nContent-Length: 2\r\nConnection: close\r\n\r\nhi";
            (void)!::send(fd, resp.data(), resp.size(), MSG_NOSIGNAL);
            ::close(fd);
        }
    }
    void sendBig(int fd, const char* status) {
        const std::string head = std::string("HTTP/1.1 ") + status +
                                 "\r\nContent-Length: 1073741824\r\nConnection: close\r\n\r\n";
        (void)!::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        const std::string block(64 * 1024, 'x');
        long long sent = 0;
        while (!stop_ && sent < (256ll << 20)) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            if (p.revents & (POLLERR | POLLHUP)) break;
            const ssize_t n = ::send(fd, block.data(), block.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0) break;
            sent += n;
        }
        bodySent_ = sent;
    }
    static std::string readRequest(int fd) {
        std::string got;
        char buf[1024];
        while (got.find("\r\n\r\n") == std::string::npos && got.size() < 65536) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) break;
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }

    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::atomic<long long> bodySent_{0};
    std::vector<int> held_;  // server thread only until it stops
    std::thread thread_;
};

// A port on loopback that nothing listens on.
int closedPort() {
    // Binds to port 0 to learn a free port, then closes the socket without ever listening, so a
    // connection there is refused.
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(s);
    return ntohs(addr.sin_port);
}

// Waits on a request from a routine, as the game does, and notes where it woke.
class Awaiter : public eng::Component {
public:
    // Must be set before wait() is started, since the routine awaits it.
    std::shared_ptr<net::WebRequest> request;
    bool resumed = false;
    std::thread::id resumedOn;
    net::Outcome seen = net::Outcome::Pending;
    eng::Routine wait() {
        co_await request;
        resumed = true;
        resumedOn = std::this_thread::get_id();
        seen = request->outcome;
    }
};

// The engine and server are fixture members, while each test makes its own web service as a local.
// The service therefore goes before the engine it was given.
class WebTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Straight to the loopback server, whatever the machine's proxy.
        for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            ::unsetenv(v);
        ASSERT_GT(server.port(), 0);
    }
    // Runs frames until the request is done, at most 10 s of wall time.
    bool runUntilDone(const std::shared_ptr<net::WebRequest>& r) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // The deadline is wall time because the transfer runs in real time, whatever step the
        // frames are given. The 1 ms sleep keeps the loop from spinning.
        while (!r->done && std::chrono::steady_clock::now() < deadline) {
            e.runFrame(1.0f / 60);
            std::this_thread::sleep_for(1ms);
        }
        return r->done;
    }
    eng::Engine e;
    TinyServer server;
};

}  // namespace

TEST_F(WebTest, StatusDecidesBetweenSuccessAndProtocolError) {
    net::CurlWeb web(e);
    struct Case {
        const char* path;
        net::Outcome outcome;
        long status;
    };
    for (const Case& c : {Case{"/ok", net::Outcome::Success, 200}, Case{"/missing", net::Outcome::ProtocolError, 404},
                          Case{"/broken", net::Outcome::ProtocolError, 500}}) {
        SCOPED_TRACE(c.path);
        auto r = web.get(server.url(c.path), 5);
        // An assertion rather than an expectation: the fields below mean nothing while the request
        // is pending.
        ASSERT_TRUE(runUntilDone(r));
        EXPECT_EQ(r->outcome, c.outcome);
        EXPECT_EQ(r->status, c.status);
        EXPECT_FALSE(r->timedOut);
    }
}

// The status alone decides: a huge answer is not read past its first bytes,
// and its request still ends by its status.
TEST_F(WebTest, AHugeAnswerIsNotReadPastItsFirstBytes) {
    net::CurlWeb web(e);
    for (const auto& [path, outcome, status] : {std::tuple{"/big", net::Outcome::Success, 200L},
                                                std::tuple{"/big-missing", net::Outcome::ProtocolError, 404L}}) {
        SCOPED_TRACE(path);
        auto r = web.get(server.url(path), 5);
        ASSERT_TRUE(runUntilDone(r));
        EXPECT_EQ(r->outcome, outcome) << r->error;
        EXPECT_EQ(r->status, status);
        EXPECT_FALSE(r->timedOut);
        // The server answers one at a time: this one comes once the big one ended.
        ASSERT_TRUE(runUntilDone(web.get(server.url("/ok"), 5)));
        // What sits in the sockets' buffers, not the body.
        EXPECT_LT(server.bodySent(), 16ll << 20);
    }
}

TEST_F(WebTest, RefusedConnectionAndForbiddenSchemesAreConnectionErrors) {
    net::CurlWeb web(e);
    for (const std::string& url :
         {"http://127.0.0.1:" + std::to_string(closedPort()) + "/ok", std::string("file:///etc/hostname"),
          "ftp://127.0.0.1:" + std::to_string(server.port()) + "/ok"}) {
        SCOPED_TRACE(url);
        auto r = web.get(url, 5);
        ASSERT_TRUE(runUntilDone(r));
        EXPECT_EQ(r->outcome, net::Outcome::ConnectionError);
        EXPECT_FALSE(r->timedOut);
        EXPECT_FALSE(r->error.empty());
    }
    // The ftp URL names the live server's port, so this checks that the scheme was turned down
    // before a connection was handled.
    EXPECT_EQ(server.requests(), 0);
}

TEST_F(WebTest, SilentServerTimesOutWithinTheLimit) {
    net::CurlWeb web(e);
    const auto start = std::chrono::steady_clock::now();
    auto r = web.get(server.url("/hang"), 0.3);
    ASSERT_TRUE(runUntilDone(r));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r->outcome, net::Outcome::ConnectionError);
    EXPECT_TRUE(r->timedOut);
    // Slightly under the 0.3 s limit to allow for timer slack, yet enough to show that the request
    // really waited.
    EXPECT_GE(took, 0.25);
    EXPECT_LT(took, 4.0);  // the limit, not curl's default of never
}

TEST_F(WebTest, CompletionArrivesOnTheGameThreadThroughAFrame) {
    net::CurlWeb web(e);
    auto& w = e.createObject("w").addComponent<Awaiter>();
    w.request = web.get(server.url("/ok"), 5);
    w.startRoutine(w.wait());
    // However soon the answer comes, nothing is visible before a frame runs.
    while (server.requests() == 0) std::this_thread::sleep_for(1ms);
    // The server has counted the request but may not have replied yet; the pause gives the answer
    // time to reach the client while no frame runs.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(w.request->done);
    EXPECT_EQ(w.request->outcome, net::Outcome::Pending);
    ASSERT_TRUE(runUntilDone(w.request));
    // One more frame, so the check doesn't depend on the routine resuming in the same frame that
    // sets done.
    e.runFrame(1.0f / 60);
    EXPECT_TRUE(w.resumed);
    EXPECT_EQ(w.resumedOn, std::this_thread::get_id());
    EXPECT_EQ(w.seen, net::Outcome::Success);
}

TEST_F(WebTest, WaiterDestroyedMidRequestAndServiceGoneMidRequest) {
    auto web = std::make_unique<net::CurlWeb>(e);
    // The waiting object goes first: the late answer finds nobody.
    eng::GameObject& o = e.createObject("w");
    auto& w = o.addComponent<Awaiter>();
    w.request = web->get(server.url("/hang"), 0.2);
    w.startRoutine(w.wait());
    // Taken before the destroy, because w and its request member can't be used once the object is
    // gone.
    auto orphan = w.request;
    e.destroy(o);
    ASSERT_TRUE(runUntilDone(orphan));
    EXPECT_TRUE(orphan->timedOut);

    // The service goes while a request hangs: it stops at once and the request ends as cancelled.
    auto r = web->get(server.url("/hang"), 30);
    while (server.requests() < 2) std::this_thread::sleep_for(1ms);
    // The first /hang was counted as 1, so a count of 2 means the second has reached the server
    // and is in flight when the service goes.
    const auto start = std::chrono::steady_clock::now();
    web.reset();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
    EXPECT_EQ(net::Web::current(), nullptr);
    // Frames still run after the reset, so the cancelled request may be completed by the engine
    // without its service.
    ASSERT_TRUE(runUntilDone(r));
    EXPECT_EQ(r->outcome, net::Outcome::ConnectionError);
    // With a 30 s limit, this tells a cancelled request from one that ran out of time.
    EXPECT_FALSE(r->timedOut);
}

TEST_F(WebTest, FixedServiceNeverSendsAndAnswersNextFrame) {
    net::FixedWeb web(e);
    EXPECT_EQ(net::Web::current(), &web);
    for (net::Outcome o : {net::Outcome::Success, net::Outcome::ConnectionError, net::Outcome::ProtocolError}) {
        SCOPED_TRACE(net::outcomeName(o));
        web.setOutcome(o);
        // A real, answering URL: if the fixed service did send, the server's count at the end
        // would show it.
        auto r = web.get(server.url("/ok"), 5);
        EXPECT_FALSE(r->done);
        e.runFrame(1.0f / 60);
        EXPECT_TRUE(r->done);
        EXPECT_EQ(r->outcome, o);
    }
    EXPECT_EQ(web.requests(), 3);
    EXPECT_EQ(server.requests(), 0);
}
