#pragma once
// The process-wide LUT manager: the LUT catalogue ("lut.json"), the OpenColorIO configuration that
// turns each LUT into a colour space, the background loader that builds a LUT's GL program and 3D
// texture when the LUT filter asks for it, and the import of ".cube" and ".3dl" files.
//
// Paths come from the video-filter manager: the OpenColor folder (config.ocio, the default
// catalogue, built-in LUTs) and the application-support folder (the user's catalogue and LutFiles).
//
// Threads: catalogue operations are safe from any thread (short sections under one lock; decisions
// on copies). Builds need the compile context of ShaderCompiler: loadConfig and importLutFile expect
// it current on the calling thread; the loader and import threads take it themselves. Both threads
// are owned here and joined by stop() and the destructor. Callbacks run on the loader thread, the
// import thread, or (for ready or unknown LUTs) the thread that asked.

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "attr/lut/LutInfo.h"
#include "attr/lut/LutJsonLoader.h"

class LutShaderBuilder;

class LutMgr {
public:
    using ProgressCallback = void (*)(void* user, const std::string& name, bool ok, double fraction);
    using DoneCallback = void (*)(void* user, const std::vector<std::string>& imported,
                                  const std::vector<std::string>& failed);
    using ChangedCallback = void (*)(void* user, const std::string& name);
    using Md5 = std::array<uint64_t, 2>;

    static constexpr int kLut3dEdgeLen = 32;

    // Made on first use; its threads are joined at process exit.
    static LutMgr& instance();
    LutMgr();
    ~LutMgr();
    LutMgr(const LutMgr&) = delete;
    LutMgr& operator=(const LutMgr&) = delete;

    // ---- configuration (compile context current) ----
    // Reads config.ocio (prints "Config.ocio Missing" to stderr when it cannot be read or parsed),
    // test-builds each of its colour spaces, loads the catalogue and registers every LUT of it.
    void loadConfig();
    bool isConfigLoaded() const;
    // Registers the entry as a colour space reading its LUT file; sets its colorSpaceIndex.
    bool addLutColorSpace(LutInfo& entry);
    // Builds the entry's 3D LUT and program (false, entry unchanged, on any failure; `reason`, when
    // given, then says why).
    bool buildLutShader(LutInfo& entry, std::string* reason = nullptr);

    // ---- catalogue ----
    bool hasLut(const std::string& name) const;
    LutInfo getLutInfo(const std::string& name) const;  // the empty entry when unknown
    void storeLutInfo(const LutInfo& info);              // ignored for an empty name
    LutCatalogue getAllLutInfos() const;
    LutInfo findLutByOriginalPath(const std::string& path) const;
    void setFavorite(const std::string& name, bool favorite);
    bool isFavorite(const std::string& name) const;
    void addLutToCategory(const std::string& name, const std::string& category);
    void removeLutFromCategory(const std::string& name, const std::string& category);
    // Copies the image to LutFiles/<name>.<ext> and records it (the image path itself when the copy
    // fails). False, nothing changed, for an unknown name or one that cannot be a file name.
    bool setThumbnail(const std::string& name, const std::string& imagePath);
    // Removes the category, and the LUT once it has none left (or none was given); then saves.
    void deleteLut(const std::string& name, const std::string& category);
    // Erases a deletable entry and its files in LutFiles; neither saves nor marks the catalogue.
    bool removeLut(const std::string& name);
    void loadCatalogue();
    bool saveCatalogue();
    void saveIfDirty();
    bool isDirty() const;
    // The application-support folder + "/LutFiles".
    std::string lutFilesPath() const;

    // ---- loading LUTs for drawing ----
    // True when the name is in the catalogue: ready LUTs, and LUTs whose build failed, are reported
    // to the changed callback at once, others are queued for the loader (only the newest waiting
    // request is built). A failed build is tried once: its reason is logged then, and the LUT stays
    // undrawn until its entry is replaced or the catalogue is loaded again.
    bool requestLut(const std::string& name);
    // The entry to draw with, on a drawing thread with its context current. A preview takes the LUT
    // drawn last while the requested one is being built (ok false when there is none), and asks for
    // the requested one again, so that it is built even when a newer request replaced it; an off-screen
    // render (waitForLut) waits for the requested LUT itself. A LUT whose build failed gives ok false
    // at once, with no stand-in: the clip is drawn without it.
    LutInfo useLut(const std::string& name, bool& ok, bool waitForLut);
    // The same, waiting when the calling thread renders off screen (setOffscreenRendering).
    LutInfo useLut(const std::string& name, bool& ok);
    // Marks the calling thread as an off-screen (export) renderer.
    static void setOffscreenRendering(bool offscreen);
    static bool isOffscreenRendering();

    void setLutProgressCallback(void* user, ProgressCallback callback);
    void setLutDoneCallback(void* user, DoneCallback callback);
    void setLutChangedCallback(void* user, ChangedCallback callback);
    // Clears the callbacks, ends the loader and any import run, and joins them. A later request
    // starts a new loader.
    void stop();

    // ---- import ----
    // Imports one ".cube" or ".3dl" file into the group; `path` is normalised in place. Returns the
    // LUT's name ("Z-" + base name, made unique; an existing name for known content), "" on failure.
    std::string importLutFile(std::string& path, const std::string& group, bool batch);
    // Imports the files on an import thread (after the import delay); progress and the summary go
    // to the callbacks, the catalogue is saved once at the end.
    void startImport(const std::vector<std::string>& paths, const std::string& group);
    // The wait before an import run starts (one second unless changed).
    void setImportDelay(std::chrono::milliseconds delay);
    std::string makeUniqueName(const std::string& name) const;
    LutInfo findLutByMd5(const Md5& digest) const;
    void replaceLut(LutInfo newEntry, const LutInfo& oldEntry);
    // The MD5 digest of the whole file; false when it cannot be read.
    static bool computeFileMd5(const std::string& path, uint8_t digest[16]);
    static Md5 md5Words(const uint8_t digest[16]);
    void notifyImportProgress(const std::string& name, bool ok, double fraction);
    void notifyImportDone(const std::vector<std::string>& imported, const std::vector<std::string>& failed);

    // ---- what happened so far (diagnostics) ----
    int buildAttempts() const;  // calls of buildLutShader
    // Why the loader could not build the LUT; "" when it did not fail.
    std::string buildFailure(const std::string& name) const;
    int saveCount() const;      // files written by saveCatalogue
    size_t pendingRequests() const;
    bool loaderRunning() const;

private:
    struct Ocio;

    void loaderLoop(std::stop_token stopToken);
    void importLoop(std::stop_token stopToken, std::vector<std::string> paths, std::string group);
    void notifyChanged(const std::string& name);
    void storeBuilt(const LutInfo& built);
    // Deletes a file only when it lies directly in LutFiles (no link or ".." leads out).
    bool removeInsideLutFiles(const std::string& path) const;
    bool isInsideLutFiles(const std::string& path) const;
    void removeEntryFiles(const LutInfo& entry) const;
    // Deletes the GL names that let go, taking the compile context.
    void releaseRetiredWithContext();
    LutInfo waitForReady(const std::string& name);
    bool buildFailed(const std::string& name) const;
    // Forgets the failed builds of these names (all of them for none).
    void forgetFailures(const std::vector<std::string>& names);

    std::shared_ptr<LutGLBin> bin_;
    std::unique_ptr<LutShaderBuilder> builder_;
    std::unique_ptr<Ocio> ocio_;
    mutable std::mutex ocioMutex_;  // config, shader builder; builds run one at a time

    LutCatalogue catalogue_;
    mutable std::mutex catalogueMutex_;
    std::mutex saveMutex_;  // held from the copy to the written file, so saves never overtake
    bool dirty_ = false;
    bool configLoaded_ = false;
    LutJsonLoader jsonLoader_;
    std::string openColorPath_;

    struct Callbacks {
        ProgressCallback progress = nullptr;
        void* progressUser = nullptr;
        DoneCallback done = nullptr;
        void* doneUser = nullptr;
        ChangedCallback changed = nullptr;
        void* changedUser = nullptr;
    };
    Callbacks callbacks() const;

    mutable std::mutex callbackMutex_;
    Callbacks callbacks_;

    mutable std::mutex queueMutex_;
    std::condition_variable_any queueCondition_;
    std::condition_variable_any handledCondition_;
    std::vector<std::string> requestQueue_;
    std::map<std::string, uint64_t> handled_;  // builds attempted per name
    std::map<std::string, std::string> failedBuilds_;  // name -> why the loader's build failed
    std::string lastUsedLut_;
    std::jthread loaderThread_;

    std::mutex importMutex_;
    std::vector<std::jthread> importThreads_;
    std::chrono::milliseconds importDelay_{1000};

    int buildAttempts_ = 0;  // under ocioMutex_
    int saveCount_ = 0;      // under catalogueMutex_
};
