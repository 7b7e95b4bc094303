#pragma once
// HTTP through libcurl: http and https only, no redirects followed, the proxy settings users
// give libcurl in the environment, timeouts and an answer size cap.

#include "platform/services/HttpTransport.h"

class CurlTransport final : public HttpTransport {
public:
    CurlTransport();
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    HttpResponse Perform(const HttpRequest& request) override;

private:
    void* m_curl = nullptr; // one easy handle, reused so connections are kept alive
};
