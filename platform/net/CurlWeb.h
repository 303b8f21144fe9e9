// The real web request service, on libcurl: one worker thread drives every
// transfer; the game thread only queues requests and reads finished ones.
// TLS peers and host names are always verified; only http and https are
// allowed, and redirects are not followed (a 3xx answer counts as success).
#pragma once

#include <memory>
#include <string>

#include "platform/net/Web.h"

namespace net {

class CurlWeb final : public Web {
public:
    explicit CurlWeb(eng::Engine& engine);
    // Stops the worker at once; running requests end as cancelled.
    ~CurlWeb() override;
    std::shared_ptr<WebRequest> get(const std::string& url, double timeoutSeconds) override;

private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
};

}  // namespace net
