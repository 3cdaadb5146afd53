/*
 * Performs one HTTPS request at a time with libcurl and turns the outcome into an HttpReply.
 * perform sets up the client's easy handle afresh, RunTransfer drives it, and the two callbacks
 * collect the body, report progress and watch the stop flag through a Transfer on perform's stack.
 * Failures come back as text in reply.error. Process-wide default options sit behind their own
 * lock and are copied into a client when MakeHttpClient creates it, so later changes do not reach
 * existing clients.
 */
#include "shell/CurlHttpClient.h"

#include <curl/curl.h>

#include <cctype>

#include <mutex>

namespace {

std::mutex& OptionsLock() {
    static std::mutex lock;
    return lock;
}

// Hands out a reference to shared state, so callers hold OptionsLock() for as long as they use it.
CurlHttpOptions& ProcessOptions() {
    static CurlHttpOptions options;
    return options;
}

// What the callbacks share with perform. stop and progress are borrowed and must outlive the
// transfer.
struct Transfer {
    std::string body;
    std::size_t maxBytes = 0;
    bool overCap = false;
    const std::atomic<bool>* stop = nullptr;
    const HttpProgress* progress = nullptr;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // A body of exactly maxBytes still passes: with a limit of 1000 and 900 bytes held, a chunk of
    // 100 is taken and one of 101 ends the transfer.
    if (transfer->body.size() + bytes > transfer->maxBytes) {
        transfer->overCap = true;
        return 0;  // ends the transfer with a write error
    }
    transfer->body.append(data, bytes);
    return bytes;
}

// libcurl passes 0 as downTotal while the length is unknown, so a progress function must cope with
// a zero total.
int TransferInfo(void* user, curl_off_t downTotal, curl_off_t downNow, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    if (transfer->stop != nullptr && transfer->stop->load()) {
        return 1;  // aborts the transfer
    }
    if (transfer->progress != nullptr && *transfer->progress) {
        (*transfer->progress)(static_cast<std::size_t>(downNow), static_cast<std::size_t>(downTotal));
    }
    return 0;
}

// Runs the transfer on a multi handle, polling at most 50 ms at a time so that the stop flag ends
// it at once even while the peer keeps silent.
CURLcode RunTransfer(CURL* curl, const std::atomic<bool>* stop) {
    CURLM* multi = curl_multi_init();
    if (multi == nullptr) {
        return CURLE_FAILED_INIT;
    }
    curl_multi_add_handle(multi, curl);
    CURLcode result = CURLE_OK;
    bool finished = false;
    while (!finished) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == curl) {
                result = message->data.result;
                finished = true;
            }
        }
        // Completion is looked at before the stop flag, so a transfer that finished in this round
        // keeps its own result.
        if (finished) {
            break;
        }
        if (stop != nullptr && stop->load()) {
            // The same code that a non-zero return from TransferInfo produces, so perform reports
            // "stopped" for both ways of ending.
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, 50, nullptr);
    }
    // The easy handle belongs to the client and outlives this function, so it is detached before
    // the multi handle is destroyed.
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
    return result;
}

}  // namespace

bool IsHttpsAddress(const std::string& url) {
    static const std::string scheme = "https://";
    if (url.size() <= scheme.size()) {
        return false;
    }
    for (size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) {
            return false;
        }
    }
    const char first = url[scheme.size()];
    return first != '/' && first != '?' && first != '#';
}

void CurlGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlHttpOptions DefaultCurlHttpOptions() {
    std::lock_guard<std::mutex> hold(OptionsLock());
    return ProcessOptions();
}

void SetDefaultCurlHttpOptionsForTesting(const CurlHttpOptions& options) {
    std::lock_guard<std::mutex> hold(OptionsLock());
    ProcessOptions() = options;
}

std::unique_ptr<HttpClient> MakeHttpClient() {
    return std::make_unique<CurlHttpClient>(DefaultCurlHttpOptions());
}

CurlHttpClient::CurlHttpClient(CurlHttpOptions options) : options_(std::move(options)) {
    // Clients initialise the library too, so one made before any explicit call still works;
    // call_once makes repeats harmless.
    CurlGlobalInit();
}

CurlHttpClient::~CurlHttpClient() {
    if (handle_ != nullptr) {
        curl_easy_cleanup(handle_);
    }
}

HttpReply CurlHttpClient::perform(const HttpRequest& request, const std::atomic<bool>* stop,
                                  const HttpProgress& progress) {
    HttpReply reply;
    if (!IsHttpsAddress(request.url)) {
        reply.error = "only https addresses are requested";
        return reply;
    }
    if (stop != nullptr && stop->load()) {
        reply.error = "stopped";
        return reply;
    }
    // One handle per client: its connection cache keeps a connection to the same peer for the
    // next request.
    if (handle_ == nullptr) {
        handle_ = curl_easy_init();
    } else {
        // Drops the options of the previous request, among them pointers to its header list, body
        // and stack buffers, which are no longer valid.
        curl_easy_reset(handle_);
    }
    CURL* curl = handle_;
    if (curl == nullptr) {
        reply.error = "the transfer could not be set up";
        return reply;
    }
    Transfer transfer;
    transfer.maxBytes = request.maxBytes;
    transfer.stop = stop;
    transfer.progress = &progress;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers) {
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    }
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // Redirects are not followed: a 302 comes back as an ordinary reply with that status.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options_.caFile.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, options_.caFile.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options_.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options_.totalTimeoutMs);
    // Keeps libcurl from using signals for its time-outs, which would not suit a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Refuses a reply whose announced length is too large before its body is read; WriteBody
    // covers replies that announce none.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // Progress reporting is off by default in libcurl, and without this line TransferInfo would
    // not be called.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, TransferInfo);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    if (headers != nullptr) {
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    }
    if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl does not copy the body, so request must stay unchanged until the transfer ends.
        // The explicit size lets it contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    const CURLcode code = RunTransfer(curl, stop);
    if (code == CURLE_OK) {
        // ok means that the transfer completed, not that the server agreed: a 404 also arrives
        // here, with its status and body.
        reply.ok = true;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
        reply.body = std::move(transfer.body);
    } else if (transfer.overCap || code == CURLE_FILESIZE_EXCEEDED) {
        // Tested ahead of the general case because WriteBody's refusal shows up as a plain write
        // error, which would hide the reason.
        reply.error = "the reply is larger than " + std::to_string(request.maxBytes) + " bytes";
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
        reply.error = "stopped";
    } else {
        // The buffer starts zeroed, so an empty one means libcurl wrote no detail and its generic
        // text for the code is used.
        reply.error = errorText[0] != '\0' ? std::string(errorText) : std::string(curl_easy_strerror(code));
    }
    // The handle refers to this list without owning it, so it is freed only once the transfer is
    // over.
    curl_slist_free_all(headers);
    return reply;
}
