/*
 * Performs one blocking HTTP exchange at a time on a reused libcurl handle. Perform sets the
 * handle up afresh, and while curl_easy_perform runs, the callbacks report into a Transfer on its
 * stack: OnData fills the response body, OnHeader picks out the retry delay, OnProgress polls the
 * cancel flag. Afterwards the result code and the Transfer together decide between an error text
 * and a status.
 */
#include "platform/services/curl/CurlTransport.h"

#include <curl/curl.h>

#include <cstring>
#include <mutex>

namespace {
struct Transfer {
    std::string* body;
    size_t max;
    bool tooLarge = false;
    std::string retryAfter;
    const std::atomic<bool>* cancel;
};

// Checks the cap before appending, so the body never grows past max: with max 1000 and 900 bytes
// held, a chunk of 200 is refused whole. tooLarge lets Perform tell this from other write errors.
size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->body->size() + n > t->max) {
        t->tooLarge = true;
        return 0; // ends the transfer with CURLE_WRITE_ERROR
    }
    t->body->append(data, n);
    return n;
}

// libcurl passes one header line per call, without a terminating null, hence the length checks.
// "Retry-After: 30\r\n" is 17 bytes; past the 12 of the key, trimming leaves "30". Returning less
// than n would abort the transfer.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    constexpr char key[] = "retry-after:";
    if (n > sizeof key - 1 && n < 100 && strncasecmp(data, key, sizeof key - 1) == 0) {
        std::string v(data + sizeof key - 1, n - (sizeof key - 1));
        while (!v.empty() && (v.back() == '\r' || v.back() == '\n' || v.back() == ' '))
            v.pop_back();
        while (!v.empty() && v.front() == ' ')
            v.erase(v.begin());
        t->retryAfter = v;
    }
    return n;
}

// A nonzero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK; a null cancel flag means the
// request runs to its end or its timeout.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* t = static_cast<Transfer*>(user);
    return t->cancel && t->cancel->load() ? 1 : 0;
}
} // namespace

CurlTransport::CurlTransport() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_curl = curl_easy_init();
}

CurlTransport::~CurlTransport() {
    if (m_curl)
        curl_easy_cleanup(static_cast<CURL*>(m_curl));
}

HttpResponse CurlTransport::Perform(const HttpRequest& request) {
    HttpResponse out;
    auto* curl = static_cast<CURL*>(m_curl);
    if (!curl) {
        out.error = "libcurl could not start";
        return out;
    }
    // Drops the previous request's options, including pointers to its dead Transfer, but keeps
    // live connections for reuse.
    curl_easy_reset(curl);
    Transfer t{&out.body, request.maxResponseBytes, false, {}, request.cancel};
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L); // a worker thread: no SIGALRM for timeouts
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "ghostridge");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    // Refuses a declared length over the cap up front; OnData covers answers that declare none.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxResponseBytes));
    if (request.method == "POST" || request.method == "PUT") {
        // libcurl does not copy this body, so the request must outlive the transfer. The explicit
        // size lets it contain null bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        if (request.method == "PUT")
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
    }
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers)
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    // No "Expect: 100-continue" round trip before a body.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    const CURLcode rc = curl_easy_perform(curl);
    // The list has to live until the transfer ends; the handle outlives it, so its pointer is
    // cleared too.
    curl_slist_free_all(headers);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    if (rc != CURLE_OK) {
        // A partial body is not handed out with an error.
        out.body.clear();
        out.error = t.tooLarge
                        ? "the answer was larger than " + std::to_string(request.maxResponseBytes) + " bytes"
                    : rc == CURLE_ABORTED_BY_CALLBACK ? "cancelled"
                                                      : curl_easy_strerror(rc);
        return out;
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    out.status = static_cast<int>(status);
    out.retryAfter = t.retryAfter;
    return out;
}
