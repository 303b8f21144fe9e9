// The web request service of the browser build, on the page's fetch. A page
// cannot read another site's answer: an opaque answer (a cross-origin page
// that did answer) counts as a network, a failed fetch as none, and a
// same-origin answer of 400 and above as a protocol error. The body is never
// read, and only http and https are asked for; the time-out aborts the fetch.
// Redirects are followed (a fetch that may not read the answer must follow
// them), so a page that redirects counts as a network, as natively.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/net/Web.h"

namespace net {

class BrowserWeb final : public Web {
public:
    explicit BrowserWeb(eng::Engine& engine);
    // Requests still running end as cancelled connection errors.
    ~BrowserWeb() override;
    std::shared_ptr<WebRequest> get(const std::string& url, double timeoutSeconds) override;

    // How the page reports a fetch: 0 answered (`status`, 0 when opaque), 1 failed, 2 timed out.
    void finished(int id, int how, int status);

private:
    std::unordered_map<int, std::shared_ptr<WebRequest>> running_;
    int next_ = 1;
};

}  // namespace net
