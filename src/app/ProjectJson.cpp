/*
 * Turns a rapidjson value into indented text, either as one string or streamed into an AtomicFile.
 * Both forms use the same PrettyWriter settings, so their output matches. The streamed form passes
 * characters through FileOutput, which remembers a failed write until the caller asks for it.
 */
#include "app/ProjectJson.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <array>
#include <memory>
#include <string_view>

#include "base/AtomicFile.h"

namespace {

// The writer's output into a file through a buffer of 64 KiB.
class FileOutput {
public:
    using Ch = char;
    explicit FileOutput(AtomicFile& file) : file_(file) {}
    void Put(char c) {
        if (used_ == buffer_.size()) {
            Flush();
        }
        buffer_[used_++] = c;
    }
    // After one failed write ok_ stays false: later bytes are still taken and dropped, and the
    // file is not written again.
    void Flush() {
        if (used_ > 0 && ok_) {
            ok_ = file_.Write(std::string_view(buffer_.data(), used_));
        }
        used_ = 0;
    }
    bool ok() const { return ok_; }

private:
    AtomicFile& file_;
    std::array<char, 65536> buffer_{};
    size_t used_ = 0;
    bool ok_ = true;
};

}  // namespace

std::string WriteJsonText(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 4);
    if (!value.Accept(writer)) {
        return std::string();
    }
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool WriteJsonText(const rapidjson::Value& value, AtomicFile& file) {
    // On the heap, because the object holds its 64 KiB buffer inside itself.
    auto output = std::make_unique<FileOutput>(file);
    rapidjson::PrettyWriter<FileOutput> writer(*output);
    writer.SetIndent(' ', 4);
    if (!value.Accept(writer)) {
        return false;
    }
    // Sends the last, partly filled buffer; only then does ok() cover the whole text.
    output->Flush();
    return output->ok();
}

const char* GetProjectBundleExtension() { return "mfw"; }
const char* GetProjectFileExtension() { return "fwd"; }
