#pragma once
// The progress and error events of the engine's long operations (plug-in loading, media import,
// project load, archive, save-as clone, save and close), the callback slots that carry them to the
// user interface, and the reporters that log each event before forwarding it.
//
// Records are built on the emitter's stack: a receiver copies what it keeps before returning.

#include <cstdint>
#include <cstdio>

class GraphicItem;

enum LoadProcess : int32_t {
    LP_LOAD_PLUGIN_BEGIN = 0,
    LP_LOAD_PLUGIN = 1,
    LP_LOAD_PLUGIN_END = 2,
    LP_LOAD_FILE_BEGIN = 3,
    LP_LOAD_FILE = 4,
    LP_LOAD_FILE_END = 5,
    LP_LOAD_PROJECT_BEGIN = 6,
    LP_LOAD_PROJECT = 7,
    LP_LOAD_PROJECT_END = 8,
    LP_ARCHIVE_BEGIN = 9,
    LP_ARCHIVE_FIEL = 10,
    LP_ARCHIVE_END = 11,
    LP_CLONE_BEGIN = 12,
    LP_CLONE_FILE = 13,
    LP_CLONE_END = 14,
};

enum LoadSubProcess : int32_t {
    LSP_NONE = 0,
    LSP_LOAD_PLUGIN_GROUP = 1,
    LSP_LOAD_PLUGIN = 2,
    LSP_LOAD_FILE = 3,
    LSP_LOAD_VIDEO_FILE = 4,
    LSP_LOAD_AUDIO_FILE = 5,
    LSP_LOAD_IMAGE_FILE = 6,
    LSP_LOAD_SUBTITLE_FILE = 7,
    LSP_LOAD_PROJECT_FILE = 8,
    LSP_LOAD_TIMELINE = 9,
    LSP_LOAD_TRACK = 10,
    LSP_LOAD_RES = 11,
    LSP_ARCHIVE_FILE = 12,
    LSP_CLONE_FILE = 13,
};

enum LoadProcessError : int32_t {
    LPE_NONE = 0,
    LPE_LOAD_FILE_ERROR = 1,
    LPE_PROJECT_FILE_ERROR = 2,
    LPE_PROJECT_VERSION_ERROR = 3,
    LPE_LOAD_PLUGIN_ERROR = 4,
    LPE_ARCHIVE_FILE_ERROR = 5,
    LPE_CLONE_FILE_ERROR = 6,
};

enum SaveProcess : int32_t {
    SP_BEGIN = 0,
    SP_END = 1,
    SP_CLOSE = 2,
};

enum SaveProcessError : int32_t {
    SPE_CREATE_DIRECTORY_ERROR = 0,
    SPE_COPY_FILE_ERROR = 1,
    SPE_CLONE_PROJECT_ERROR = 2,
    SPE_SAVE_PROJECT_ERROR = 3,
};

struct LoadProcessMsg {
    LoadProcess process = LP_LOAD_PLUGIN_BEGIN;
    LoadSubProcess subProcess = LSP_NONE;
    int32_t current = 0;  // 0 for begin and end events
    int32_t total = 0;    // 0 when not counted, -1 when the emitter has no count
    const char* message = nullptr;
    GraphicItem* item = nullptr;  // the resource a file became (media import), else null
};

struct LoadErrorMsg {
    LoadProcess process = LP_LOAD_PLUGIN_BEGIN;
    LoadSubProcess subProcess = LSP_NONE;
    LoadProcessError error = LPE_NONE;
    const char* message = nullptr;
    const char* reason = nullptr;  // why, in words for the user (a file an import left out), or null
    const char* source = nullptr;  // the file an archive could not copy, as the project names it, or null
    const char* title = nullptr;   // the title of the media entry behind `source`, or null
};

struct SaveProcessMsg {
    SaveProcess process = SP_BEGIN;
    std::FILE* file = nullptr;
};

struct SaveErrorMsg {
    SaveProcessError error = SPE_CREATE_DIRECTORY_ERROR;
    const char* path = nullptr;
    int32_t errorNumber = 0;  // errno of the failed call, 0 when none
};

// The fixed names of the values, as they appear in the log; "" for a value outside the enumeration.
const char* LoadProcessName(LoadProcess value);
const char* LoadSubProcessName(LoadSubProcess value);
const char* LoadProcessErrorName(LoadProcessError value);
const char* SaveProcessName(SaveProcess value);
const char* SaveProcessErrorName(SaveProcessError value);

// One callback slot: a plain function and the user pointer it receives last. Empty drops events.
template <typename Record>
struct ProgressSlot {
    using Function = void (*)(const Record* record, void* user);
    Function function = nullptr;
    void* user = nullptr;
};

using LoadProgressSlot = ProgressSlot<LoadProcessMsg>;
using LoadErrorSlot = ProgressSlot<LoadErrorMsg>;
using SaveProgressSlot = ProgressSlot<SaveProcessMsg>;
using SaveErrorSlot = ProgressSlot<SaveErrorMsg>;

// Each reporter writes one log line (progress at level 1, errors at level 2) and then calls the
// slot's function synchronously on the calling thread. With `mute` set (the owner is shutting
// down) the event is logged but not forwarded.
void ReportLoadProgress(const LoadProgressSlot& slot, const LoadProcessMsg& msg, bool mute = false);
void ReportLoadError(const LoadErrorSlot& slot, const LoadErrorMsg& msg, bool mute = false);
void ReportSaveProgress(const SaveProgressSlot& slot, const SaveProcessMsg& msg, bool mute = false);
void ReportSaveError(const SaveErrorSlot& slot, const SaveErrorMsg& msg, bool mute = false);
