/*
 * Runs HTTP GETs on one worker thread around a curl multi handle. get() sets up a Job on the
 * caller's thread, queues it under the mutex and wakes the worker, which hands it to curl, drives
 * it and turns the result into an outcome. The outcome goes back through complete(), and the Job
 * is freed right after. Shutdown raises a flag, joins the thread and completes the remaining jobs
 * as cancelled.
 */
#include "platform/net/CurlWeb.h"

#include <curl/curl.h>

#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace net {

namespace {

// The status decides every outcome; of the body no more than this is read
// (a page's first bytes), so a huge or endless answer costs nothing.
constexpr size_t kMaxBodyBytes = 16 * 1024;

// Lives on the heap at a fixed address, because curl keeps pointers to it and to errorText until
// the easy handle is cleaned up.
struct Job {
    CURL* easy = nullptr;
    std::shared_ptr<WebRequest> request;
    char errorText[CURL_ERROR_SIZE] = {};
    size_t bodyBytes = 0;
    bool cutShort = false;  // the transfer was stopped at kMaxBodyBytes
};

// Returning fewer bytes than offered makes curl stop. With 10000 bytes counted, another 6384 just
// fit; one more sets cutShort, which lets settle() tell this stop from a real write error.
size_t discardBody(char* /*data*/, size_t size, size_t count, void* user) {
    auto* j = static_cast<Job*>(user);
    j->bodyBytes += size * count;
    if (j->bodyBytes <= kMaxBodyBytes) return size * count;
    j->cutShort = true;
    return 0;  // curl ends the transfer with CURLE_WRITE_ERROR
}

// Rounds up, so 0.0015 s gives 2 ms. The negated test also sends NaN to 1.
long timeoutMs(double seconds) {
    // A day at most; nothing below a millisecond (0 would mean "never").
    if (!(seconds > 0.001)) return 1;
    if (seconds > 86400) return 86400L * 1000;
    return static_cast<long>(std::ceil(seconds * 1000));
}

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

struct CurlWeb::Worker {
    CurlWeb& owner;
    CURLM* multi = nullptr;
    std::mutex mutex;
    std::vector<Job*> queued;  // made on the game thread, not yet handed to curl
    bool stopping = false;
    std::vector<Job*> running;  // worker thread only
    std::thread thread;

    explicit Worker(CurlWeb& o) : owner(o) {
        multi = curl_multi_init();
        thread = std::thread([this] { loop(); });
    }

    // The lock must be released before join(), since the loop takes it to see the flag. After the
    // join no other thread uses the queue, so it is read without the lock; its jobs were never
    // added to the multi handle.
    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        curl_multi_wakeup(multi);
        thread.join();
        for (Job* j : queued) finish(j, Outcome::ConnectionError, 0, false, "cancelled");
        curl_multi_cleanup(multi);
    }

    // The job's last stop: j is gone afterwards. Its easy handle must already be out of the multi
    // handle, or never have been in it.
    void finish(Job* j, Outcome o, long status, bool timedOut, std::string error) {
        owner.complete(j->request, o, status, timedOut, std::move(error));
        curl_easy_cleanup(j->easy);
        delete j;
    }

    // A transfer cut short by discardBody still has its status, so it is judged like a complete
    // one. Status and error text are read before finish() frees their owner.
    void settle(Job* j, CURLcode code) {
        if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && j->cutShort)) {
            long status = 0;
            curl_easy_getinfo(j->easy, CURLINFO_RESPONSE_CODE, &status);
            if (status >= 400) finish(j, Outcome::ProtocolError, status, false, "HTTP " + std::to_string(status));
            else finish(j, Outcome::Success, status, false, {});
            return;
        }
        std::string why = j->errorText[0] ? j->errorText : curl_easy_strerror(code);
        finish(j, Outcome::ConnectionError, 0, code == CURLE_OPERATION_TIMEDOUT, std::move(why));
    }

    void loop() {
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stopping) break;
                for (Job* j : queued) {
                    // The job moves from queued to running here; one that curl refuses is finished
                    // at once and is in neither list after the clear.
                    if (curl_multi_add_handle(multi, j->easy) == CURLM_OK) running.push_back(j);
                    else finish(j, Outcome::ConnectionError, 0, false, "could not start the request");
                }
                queued.clear();
            }
            int active = 0;
            curl_multi_perform(multi, &active);
            int left = 0;
            while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
                if (m->msg != CURLMSG_DONE) continue;
                Job* j = nullptr;
                curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&j));
                // The message is curl's and does not outlast the handle's removal, so the result
                // is copied first.
                const CURLcode code = m->data.result;
                curl_multi_remove_handle(multi, m->easy_handle);
                std::erase(running, j);
                settle(j, code);
            }
            // Sleeps until there is traffic, a curl timer is due, a wakeup comes or a second
            // passes. A wakeup sent before the poll starts still ends it, so a job queued in
            // between does not wait.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        for (Job* j : running) {
            curl_multi_remove_handle(multi, j->easy);
            finish(j, Outcome::ConnectionError, 0, false, "cancelled");
        }
        running.clear();
    }
};

CurlWeb::CurlWeb(eng::Engine& engine) : Web(engine) {
    globalInit();
    worker_ = std::make_unique<Worker>(*this);
}

// The worker calls complete() on this object, so it has to end while the Web base still exists.
CurlWeb::~CurlWeb() { worker_.reset(); }

std::shared_ptr<WebRequest> CurlWeb::get(const std::string& url, double timeoutSeconds) {
    auto request = std::make_shared<WebRequest>();
    auto* j = new Job;
    j->request = request;
    j->easy = curl_easy_init();
    if (!j->easy) {
        complete(request, Outcome::ConnectionError, 0, false, "could not make a request");
        delete j;
        return request;
    }
    CURL* h = j->easy;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeoutMs(timeoutSeconds));
    // Keeps curl from using signals for time-outs, which do not go well with threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &discardBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, j);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, j->errorText);
    curl_easy_setopt(h, CURLOPT_PRIVATE, j);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "idleshooter");
    {
        // Once queued, the job belongs to the worker and may be deleted at any moment, so below
        // this only the separate request pointer is used.
        std::lock_guard<std::mutex> lock(worker_->mutex);
        worker_->queued.push_back(j);
    }
    curl_multi_wakeup(worker_->multi);
    return request;
}

std::unique_ptr<Web> makeNetworkWeb(eng::Engine& engine) { return std::make_unique<CurlWeb>(engine); }

}  // namespace net
