#pragma once
// A clip whose content is an ASS document: a text-effect or title package entry (built by the
// package's init script, re-shaped by its animation script on every rebuild) or a subtitle file.
// render rebuilds the libass renderer when the attribute is dirty and draws its bitmaps with the
// text engine's subtitle renderer.
//
// Threads: render runs on the player's drawing thread with its GL context current; editing runs on
// the main thread. Every editing path and render take the attribute's mutex, so a frame build never
// reads a document being replaced; the dirty flag is atomic. The property objects of the document
// take the same mutex for every read and write.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "subtitle/AssDocument.h"
#include "subtitle/SubtitleAttributeBase.h"
#include "subtitle/TextDecoding.h"

class Resource;
class TextEffectConfig;

namespace morvanta::ass {
class SimpleRenderData;
}

class AssAttributeImpl : public SubtitleAttributeBase {
public:
    static constexpr const char* kFallbackText = "{\\fs120\\an5}Could not load file.";

    // A package entry: the content runs from 0 to the package's initial duration.
    AssAttributeImpl(Resource* resource, const TextEffectConfig* config);
    // A subtitle file: 5 s until Init reads it.
    AssAttributeImpl(Resource* resource, std::string path);
    AssAttributeImpl(const AssAttributeImpl& other);
    AssAttributeImpl& operator=(const AssAttributeImpl&) = delete;
    ~AssAttributeImpl() override;

    // A subtitle file read as a clip reads it: decoded with character-set detection, carriage
    // returns made line feeds, the reader chosen by the path's ending. Null when nothing was read.
    // The file's cues; `charset`, when given, the character set its text was read in.
    static morvanta::ass::AssDocument readFile(const std::string& path, morvanta::ass::TextCharset* charset = nullptr);
    // The latest end among the document's cues that show (end after start), in milliseconds; the
    // latest end of any cue when none shows; 0 without cues. A clip of the file lasts at least this.
    static std::int64_t latestCueEndMs(const morvanta::ass::AssDocument& document);

    bool Init() override;
    double GetDuration() override;
    int Cut(double startDelta, double endDelta) override;
    void StartCutLimit(double* lower, double* upper) override;
    void EndCutLimit(double* lower, double* upper) override;
    SubtitleAttributeBase* Clone() override;
    void CopyFrom(SubtitleAttributeBase* other) override;
    void* GetUI() override;
    rapidjson::Value Serialization(rapidjson::Document& document) override;
    int Deserialization(const rapidjson::Value& object) override;
    bool CanDrag() override { return false; }

    void resetDialogue(int index) override;
    void markContentsDirty() override;
    bool isResizable() override;
    int propertyType() override { return 1; }
    int render(RendererPriv** slot, int framebuffer, std::uint64_t timeMs, const SubtitleRenderSize& size) override;
    void clearRenderer() override;
    std::u16string currentContent() override;
    // A new property object over the current document (empty before Init); the caller owns it.
    ISubDocumentProperty* documentProperty() override;

    // A handle on the current document (null before Init).
    morvanta::ass::AssDocument document() const { return lockedCopy(_document); }
    std::unique_lock<std::mutex> documentLock() { return std::unique_lock<std::mutex>(*mutex_); }
    morvanta::ass::AssSize renderSize() const { return lockedCopy(_renderSize); }
    double startSec() const { return lockedCopy(_start); }
    double endSec() const { return lockedCopy(_end); }
    bool isDirty() const { return _dirty.load(); }
    // The libass time of the last render, in ms.
    std::uint64_t lastRenderTimeMs() const { return lastRenderTimeMs_.load(); }

private:
    template <class T>
    T lockedCopy(const T& member) const {
        std::lock_guard<std::mutex> lock(*mutex_);
        return member;
    }
    bool initLocked();
    bool initFromTemplate();
    bool initFromFile();
    void buildFrame();
    // Whether the document keeps its own play size when drawn (an ASS/SSA file's script resolution).
    bool keepsScriptPlaySize() const;
    void copyFromLocked(const AssAttributeImpl& other);

    const TextEffectConfig* _attribute = nullptr;
    std::string _path;
    Resource* _resource = nullptr;
    morvanta::ass::AssDocument _document;
    std::shared_ptr<morvanta::ass::SimpleRenderData> _renderer;
    std::atomic<bool> _dirty{true};
    morvanta::ass::AssSize _renderSize{-1, -1};
    double _start = 0.0;
    double _end = 0.0;
    // Shared with the property objects, which may outlive the attribute.
    std::shared_ptr<std::mutex> mutex_ = std::make_shared<std::mutex>();
    std::atomic<std::uint64_t> lastRenderTimeMs_{0};
};
