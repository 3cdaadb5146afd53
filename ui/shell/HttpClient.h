#pragma once
// A small HTTPS client for the web service: one blocking request at a time on the caller's thread
// (a worker, never the GUI thread). Only https is spoken, redirects are not followed, the peer's
// certificate and host name are verified, replies are capped and a stop flag ends a transfer at once.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct HttpRequest {
    std::string method = "GET";  // "GET" or "POST"
    std::string url;             // must start with "https://"
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::size_t maxBytes = std::size_t{1} << 20;  // a longer reply is an error
};

struct HttpReply {
    bool ok = false;      // the transfer completed (whatever its status)
    long status = 0;      // the HTTP status, 0 without an answer
    std::string body;     // what arrived (empty unless ok)
    std::string error;    // why it failed, empty when ok
};

// Called during a transfer with the bytes received so far and the expected total (0: unknown).
using HttpProgress = std::function<void(std::size_t received, std::size_t total)>;

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Runs the request and waits for its end. `stop` (may be null) is polled during the transfer;
    // once true the transfer ends with an error.
    virtual HttpReply perform(const HttpRequest& request, const std::atomic<bool>* stop = nullptr,
                              const HttpProgress& progress = {}) = 0;
};

// Whether the address is an https address with a host (the only kind the client sends to).
bool IsHttpsAddress(const std::string& url);

// The client the shell's services use, with the process's settings (see CurlHttpClient.h).
std::unique_ptr<HttpClient> MakeHttpClient();
