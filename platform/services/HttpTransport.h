#pragma once
// One HTTP request at a time, blocking, for a worker thread: the records client sends
// everything through this. The desktop's is libcurl (curl/CurlTransport); nothing else in the
// game opens a connection.

#include <atomic>
#include <string>
#include <utility>
#include <vector>

struct HttpRequest {
    std::string method = "GET"; // GET, POST or PUT
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    long connectTimeoutMs = 5000;
    long timeoutMs = 15000;                    // the whole exchange
    size_t maxResponseBytes = 2u << 20;        // a longer answer is cut off as a failure
    const std::atomic<bool>* cancel = nullptr; // set: give up as soon as possible
};

struct HttpResponse {
    int status = 0; // 0: no answer (the error says why)
    std::string body;
    std::string error;
    std::string retryAfter; // the Retry-After header, when sent
};

class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual HttpResponse Perform(const HttpRequest& request) = 0;
};
