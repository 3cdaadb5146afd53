#pragma once
// The HTTPS client over libcurl (TLS through the system's library and CA store).

#include <string>

#include "shell/HttpClient.h"

struct CurlHttpOptions {
    std::string caFile;              // empty: the system's CA store
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
};

// One transfer at a time: a client belongs to the thread that uses it.
class CurlHttpClient : public HttpClient {
public:
    explicit CurlHttpClient(CurlHttpOptions options = {});
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;
    HttpReply perform(const HttpRequest& request, const std::atomic<bool>* stop = nullptr,
                      const HttpProgress& progress = {}) override;

private:
    CurlHttpOptions options_;
    void* handle_ = nullptr;  // the libcurl easy handle
};

// Initialises libcurl once; the program calls it in main before any thread starts.
void CurlGlobalInit();

// The options MakeHttpClient gives its clients. Tests point them at their own CA file and shorten
// the time-outs; the program keeps the defaults.
CurlHttpOptions DefaultCurlHttpOptions();
void SetDefaultCurlHttpOptionsForTesting(const CurlHttpOptions& options);
