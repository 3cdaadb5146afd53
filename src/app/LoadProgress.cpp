/*
 * Gives each progress or error event a log line and then hands it to the callback in its slot.
 * Every reporter follows the same path: values become names through constant tables, the log line
 * is written, and Forward decides whether the slot's function is called. Logging comes first, so
 * an event is on record even when its slot is empty or muted. Nothing is stored between calls.
 */
#include "app/LoadProgress.h"

#include <array>
#include <cstddef>

#include "base/CLog.h"

namespace {

// The value is the table index, so each table must list its names in enumerator order. With the 7
// load error names, 6 gives "LPE_CLONE_FILE_ERROR", while 7 and -1 both give "". The result is a
// string literal that callers must not free.
template <size_t N>
const char* NameOf(const std::array<const char*, N>& names, int32_t value) {
    if (value < 0 || static_cast<size_t>(value) >= N) {
        return "";
    }
    return names[static_cast<size_t>(value)];
}

// A new enumerator needs its name at the matching index and a larger array size. A size raised
// without a name would leave a null pointer at the end, which NameOf would return as it is.
constexpr std::array<const char*, 15> kLoadProcessNames = {
    "LP_LOAD_PLUGIN_BEGIN",  "LP_LOAD_PLUGIN",  "LP_LOAD_PLUGIN_END", "LP_LOAD_FILE_BEGIN", "LP_LOAD_FILE",
    "LP_LOAD_FILE_END",      "LP_LOAD_PROJECT_BEGIN", "LP_LOAD_PROJECT", "LP_LOAD_PROJECT_END",
    "LP_ARCHIVE_BEGIN",      "LP_ARCHIVE_FIEL", "LP_ARCHIVE_END",     "LP_CLONE_BEGIN",     "LP_CLONE_FILE",
    "LP_CLONE_END",
};

constexpr std::array<const char*, 14> kLoadSubProcessNames = {
    "LSP_NONE",           "LSP_LOAD_PLUGIN_GROUP",  "LSP_LOAD_PLUGIN",       "LSP_LOAD_FILE",
    "LSP_LOAD_VIDEO_FILE", "LSP_LOAD_AUDIO_FILE",   "LSP_LOAD_IMAGE_FILE",   "LSP_LOAD_SUBTITLE_FILE",
    "LSP_LOAD_PROJECT_FILE", "LSP_LOAD_TIMELINE",   "LSP_LOAD_TRACK",        "LSP_LOAD_RES",
    "LSP_ARCHIVE_FILE",   "LSP_CLONE_FILE",
};

constexpr std::array<const char*, 7> kLoadProcessErrorNames = {
    "LPE_NONE",          "LPE_LOAD_FILE_ERROR",    "LPE_PROJECT_FILE_ERROR", "LPE_PROJECT_VERSION_ERROR",
    "LPE_LOAD_PLUGIN_ERROR", "LPE_ARCHIVE_FILE_ERROR", "LPE_CLONE_FILE_ERROR",
};

constexpr std::array<const char*, 3> kSaveProcessNames = {"SP_BEGIN", "SP_END", "SP_CLOSE"};

constexpr std::array<const char*, 4> kSaveProcessErrorNames = {
    "SPE_CREATE_DIRECTORY_ERROR", "SPE_COPY_FILE_ERROR", "SPE_CLONE_PROJECT_ERROR", "SPE_SAVE_PROJECT_ERROR"};

// Text fields of the records default to null, which must not reach a %s in the log format.
const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

// The callback gets the address of the caller's own record, not a copy.
template <typename Record>
void Forward(const ProgressSlot<Record>& slot, const Record& record, bool mute) {
    if (!mute && slot.function != nullptr) {
        slot.function(&record, slot.user);
    }
}

}  // namespace

const char* LoadProcessName(LoadProcess value) { return NameOf(kLoadProcessNames, value); }
const char* LoadSubProcessName(LoadSubProcess value) { return NameOf(kLoadSubProcessNames, value); }
const char* LoadProcessErrorName(LoadProcessError value) { return NameOf(kLoadProcessErrorNames, value); }
const char* SaveProcessName(SaveProcess value) { return NameOf(kSaveProcessNames, value); }
const char* SaveProcessErrorName(SaveProcessError value) { return NameOf(kSaveProcessErrorNames, value); }

void ReportLoadProgress(const LoadProgressSlot& slot, const LoadProcessMsg& msg, bool mute) {
    FW_LOG(LOG_INFO, ">>> load process %s->%s (%d / %d) %s", LoadProcessName(msg.process),
           LoadSubProcessName(msg.subProcess), msg.current, msg.total, OrEmpty(msg.message));
    Forward(slot, msg, mute);
}

void ReportLoadError(const LoadErrorSlot& slot, const LoadErrorMsg& msg, bool mute) {
    // The reason gets its own format so that a line without one does not end in a stray colon.
    // Source and title are not logged; they reach only the callback.
    if (msg.reason != nullptr) {
        FW_LOG(LOG_WARN, ">>> load process error %s->%s (%s) %s: %s", LoadProcessName(msg.process),
               LoadSubProcessName(msg.subProcess), LoadProcessErrorName(msg.error), OrEmpty(msg.message), msg.reason);
    } else {
        FW_LOG(LOG_WARN, ">>> load process error %s->%s (%s) %s", LoadProcessName(msg.process),
               LoadSubProcessName(msg.subProcess), LoadProcessErrorName(msg.error), OrEmpty(msg.message));
    }
    Forward(slot, msg, mute);
}

void ReportSaveProgress(const SaveProgressSlot& slot, const SaveProcessMsg& msg, bool mute) {
    FW_LOG(LOG_INFO, ">>> save process %s", SaveProcessName(msg.process));
    Forward(slot, msg, mute);
}

void ReportSaveError(const SaveErrorSlot& slot, const SaveErrorMsg& msg, bool mute) {
    // The errno value in the record is left out of this line and is available only to the
    // callback.
    FW_LOG(LOG_WARN, ">>> save process error %s %s", SaveProcessErrorName(msg.error), OrEmpty(msg.path));
    Forward(slot, msg, mute);
}
