#pragma once
// A handle over a reference-counted record: copies share the record, the last one frees it.
// A default-constructed handle is null; compare handles by the record they share.

#include <atomic>
#include <memory>

namespace morvanta::ass {

// The library's debug traces: record destructors write "~Name <address>" to standard error, the
// formatter and the ASS reader write what they do. Off by default (one line per record is too much
// for real documents).
void setDebugTraces(bool enabled);
bool debugTracesEnabled();
void traceRecordRelease(const char* tag, const void* record);

template <class Record>
class AssHandle {
public:
    AssHandle() = default;
    explicit AssHandle(std::shared_ptr<Record> record) : d_(std::move(record)) {}

    bool isNull() const { return !d_; }
    explicit operator bool() const { return static_cast<bool>(d_); }
    Record* get() const { return d_.get(); }
    long useCount() const { return d_.use_count(); }
    void reset() { d_.reset(); }
    bool operator==(const AssHandle& other) const { return d_ == other.d_; }
    bool operator!=(const AssHandle& other) const { return d_ != other.d_; }

protected:
    std::shared_ptr<Record> d_;
};

}  // namespace morvanta::ass

// One getter and one setter per record field, for the handle classes.
#define FW_ASS_FIELD(Type, Name)                             \
    const Type& Name() const { return d_->Name; }           \
    void set##Name(const Type& value) { d_->Name = value; }
