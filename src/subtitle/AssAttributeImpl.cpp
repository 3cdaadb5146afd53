/*
 * Holds the ASS document of one subtitle block with its start and end, and draws the block at a
 * given time. Init builds the document from a package's init script or from a subtitle file;
 * Deserialization and CopyFrom can replace it. A set dirty flag makes the next render format the
 * document to text for the renderer, and later frames reuse that text. One mutex guards the
 * document, the times and the renderer, and it is not recursive, so a method that locks it must
 * not be called while it is held.
 */
#include "subtitle/AssAttributeImpl.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/CLog.h"
#include "base/FileUtil.h"
#include "resource/Resource.h"
#include "resource/SubtitleFileResource.h"
#include "resource/SubtitleResource.h"
#include "resource/TextEffectConfig.h"
#include "resource/TextEffectResource.h"
#include "resource/TitleResource.h"
#include "subtitle/AssExport.h"
#include "subtitle/AssJson.h"
#include "subtitle/AssRenderer.h"
#include "subtitle/LuaScriptSupport.h"
#include "subtitle/SubDocumentProperty.h"
#include "subtitle/SubtitleEditorLookup.h"
#include "subtitle/TextDecoding.h"
#include "text/FontConfig.h"
#include "text/SsaRenderer.h"
#include "text/TextPrograms.h"

using morvanta::ass::AssDialogue;
using morvanta::ass::AssDocument;
using morvanta::ass::AssSize;
using morvanta::ass::AssStyle;

namespace {

// Starting layout size for template, srt, lrc and fallback documents; buildFrame later replaces it
// with the render size.
constexpr AssSize kPlaySize{1920, 1080};
// Both cut limits leave a block at least this many seconds long.
constexpr double kCutMargin = 0.04;
constexpr double kUnbounded = 36000000.0;

bool isTemplateResource(const Resource* resource) {
    const uint64_t id = resource->GetTypeid();
    return id == TitleResource::kTypeId || id == TextEffectResource::kTypeId;
}

bool isFileResource(const Resource* resource) {
    return resource->GetTypeid() == SubtitleFileResource::kTypeId;
}

// The reader type by the path's last three letters (any case); -1 for another ending.
int readerTypeOf(const std::string& path) {
    if (path.size() < 3) {
        return -1;
    }
    // Only the three letters count, not a dot: Song.LRC gives lrc, and a file named mysrt counts
    // as srt.
    std::string ending = path.substr(path.size() - 3);
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ending == "srt") {
        return morvanta::ass::kAssTextSrt;
    }
    if (ending == "ass" || ending == "ssa") {
        return morvanta::ass::kAssTextAss;
    }
    if (ending == "lrc") {
        return morvanta::ass::kAssTextLrc;
    }
    return -1;
}

// Stands in when a file gives no cues, so that the block still has one line to show. Its cue ends
// at 5000 ms, matching the 5.0 s end that initFromFile sets with it.
AssDocument fallbackDocument() {
    AssDialogue dialogue = AssDialogue::create();
    dialogue.setTextUtf8(AssAttributeImpl::kFallbackText);
    dialogue.setStart(1);
    dialogue.setEnd(5000);
    AssDocument document = AssDocument::create(kPlaySize);
    document.appendDialogue(dialogue);
    document.appendStyle(AssStyle::create());
    document.ensureDefaultStyle();
    return document;
}

// Runs a package script over the document (a fresh script state per run).
void runScript(const AssDocument& document, const std::string& path, const std::string& packageDir,
               std::int64_t argument) {
    const std::string script = ReadFileToString(path);
    if (script.empty()) {
        return;
    }
    if (auto support = morvanta::ass::CreateScriptSupport(document, script, packageDir)) {
        support->execute(argument);
    }
}

bool numberMember(const rapidjson::Value& object, const char* name, double* value) {
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd() || !member->value.IsNumber()) {
        return false;
    }
    *value = member->value.GetDouble();
    return true;
}

}  // namespace

// The block starts with the package's initial length, for example 5000 ms as 5.0 s; without a
// config it has no length.
AssAttributeImpl::AssAttributeImpl(Resource* resource, const TextEffectConfig* config)
    : _attribute(config), _resource(resource),
      _end(config != nullptr ? static_cast<double>(config->initdurMs) / 1000.0 : 0.0) {}

AssAttributeImpl::AssAttributeImpl(Resource* resource, std::string path)
    : _path(std::move(path)), _resource(resource), _end(5.0) {}

AssAttributeImpl::AssAttributeImpl(const AssAttributeImpl& other) : SubtitleAttributeBase() {
    std::lock_guard<std::mutex> lock(*other.mutex_);
    copyFromLocked(other);  // no renderer yet, dirty, render size (-1, -1)
}

AssAttributeImpl::~AssAttributeImpl() {
    _renderer.reset();
    _document.reset();
    _path.clear();
}

bool AssAttributeImpl::Init() {
    std::lock_guard<std::mutex> lock(*mutex_);
    return initLocked();
}

// Needs `mutex_` held by the caller: Init and resetDialogue both lock before they call it.
bool AssAttributeImpl::initLocked() {
    if (_resource == nullptr) {
        return false;
    }
    if (isTemplateResource(_resource)) {
        if (_attribute == nullptr || !initFromTemplate()) {
            return false;
        }
    } else if (isFileResource(_resource)) {
        initFromFile();
    } else {
        return false;
    }
    return static_cast<bool>(_document);
}

// Runs the package's init script over an empty document, passing the initial duration in
// milliseconds. The result is assigned only at the end, so an init script that reads as empty
// leaves the former document in place.
bool AssAttributeImpl::initFromTemplate() {
    const std::string script = ReadFileToString(_attribute->init);
    if (script.empty()) {
        return false;
    }
    AssDocument document = AssDocument::create(kPlaySize);
    if (auto support = morvanta::ass::CreateScriptSupport(document, script, _attribute->folder)) {
        support->execute(_attribute->initdurMs);
    }
    document.sortDialogues();
    _document = document;
    return true;
}

AssDocument AssAttributeImpl::readFile(const std::string& path, morvanta::ass::TextCharset* charset) {
    AssDocument document;
    int status = -1;
    const int type = readerTypeOf(path);
    if (type < 0) {
        return document;
    }
    std::string text = morvanta::ass::convert_file_to_utf8(path, &status, charset);
    if (status == 0 && !text.empty()) {
        std::replace(text.begin(), text.end(), '\r', '\n');
        document = AssDocument::fromText(text, type);
    }
    return document;
}

// Cues that end no later than they start count only when there is nothing else. With cues 1000 to
// 4000 and 9000 to 9000 the answer is 4000; with the second alone it is 9000, and with no cues 0.
std::int64_t AssAttributeImpl::latestCueEndMs(const AssDocument& document) {
    std::int64_t shownEndMs = 0;
    std::int64_t anyEndMs = 0;
    for (const AssDialogue& dialogue : document.dialogues()) {
        anyEndMs = std::max(anyEndMs, dialogue.End());
        if (dialogue.End() > dialogue.Start()) {
            shownEndMs = std::max(shownEndMs, dialogue.End());
        }
    }
    return shownEndMs > 0 ? shownEndMs : anyEndMs;
}

bool AssAttributeImpl::initFromFile() {
    if (_path.empty()) {
        return false;
    }
    AssDocument document = readFile(_path);
    if (document && readerTypeOf(_path) != morvanta::ass::kAssTextAss) {
        document.setPlaySize(kPlaySize);
    }
    if (!document || document.dialogueCount() == 0) {
        _document = fallbackDocument();
        _end = 5.0;
        return true;
    }
    _document = document;
    const double seconds = _resource->GetDuration();
    // Converting NaN or infinity to an integer is undefined, so an unusable duration becomes 0 and
    // the cues alone decide.
    const auto resourceMs = seconds > 0.0 && std::isfinite(seconds) ? static_cast<std::int64_t>(seconds * 1000.0) : 0;
    const std::int64_t cuesEndMs = latestCueEndMs(_document);
    // The clip lasts as long as the library shows the file or until the latest cue ends, whichever
    // is later. When the file lasts longer than its cues, the last cue reaches the clip's end.
    if (resourceMs > cuesEndMs) {
        AssDialogue last = _document.lastDialogue();
        last.setEnd(resourceMs);
    }
    // A 10 s resource with cues up to 8000 ms gives 10.0; a 5 s resource with the same cues gives
    // 8.0.
    _end = static_cast<double>(std::max(resourceMs, cuesEndMs)) / 1000.0;
    return true;
}

// Takes the lock itself, so code that already holds it, such as buildFrame, subtracts the times
// directly.
double AssAttributeImpl::GetDuration() {
    std::lock_guard<std::mutex> lock(*mutex_);
    return _end - _start;
}

// Positive values move an edge later: on a block from 0 to 5 s, Cut(0.5, -1.0) leaves 0.5 to 4.0,
// which is 3.5 s. Nothing is clamped here; the two limit methods give the ranges.
int AssAttributeImpl::Cut(double startDelta, double endDelta) {
    std::lock_guard<std::mutex> lock(*mutex_);
    _start += startDelta;
    _end += endDelta;
    return 1;
}

// Gives the range for the start delta. A resizable 5 s block may start up to 4.96 s later; a block
// without a config, or with one that is not resizable, gets 0 to 0.
void AssAttributeImpl::StartCutLimit(double* lower, double* upper) {
    if (isResizable()) {
        *lower = -kUnbounded;
        *upper = GetDuration() - kCutMargin;
        _dirty.exchange(true);
    } else {
        *lower = 0.0;
        *upper = 0.0;
    }
}

// The mirror case for the end delta: a resizable 5 s block may lose up to 4.96 s, so the lower
// limit is -4.96.
void AssAttributeImpl::EndCutLimit(double* lower, double* upper) {
    if (isResizable()) {
        *lower = kCutMargin - GetDuration();
        *upper = kUnbounded;
        _dirty.exchange(true);
    } else {
        *lower = 0.0;
        *upper = 0.0;
    }
}

SubtitleAttributeBase* AssAttributeImpl::Clone() {
    return new AssAttributeImpl(*this);
}

// Needs the source's mutex held, and this object's too once others can reach it. The document is
// cloned so that edits to one block do not show in the other. The renderer is not copied; the
// dirty flag makes the next render build a new one.
void AssAttributeImpl::copyFromLocked(const AssAttributeImpl& other) {
    _attribute = other._attribute;
    _path = other._path;
    _resource = other._resource;
    _document = other._document ? other._document.clone() : AssDocument();
    _start = other._start;
    _end = other._end;
    _renderer.reset();
    _dirty.exchange(true);
}

void AssAttributeImpl::CopyFrom(SubtitleAttributeBase* other) {
    auto* source = dynamic_cast<AssAttributeImpl*>(other);
    if (source == nullptr || source == this) {
        return;
    }
    // scoped_lock takes both mutexes without deadlock, even if two blocks copy from each other at
    // once. Copying onto itself had to be ruled out above, as it would lock one mutex twice.
    std::scoped_lock lock(*mutex_, *source->mutex_);
    copyFromLocked(*source);
}

void* AssAttributeImpl::GetUI() {
    if (_resource == nullptr) {
        return nullptr;
    }
    if (isTemplateResource(_resource)) {
        return LookupSubtitleEditor(static_cast<SubtitleResource*>(_resource)->GetApplication(), kEditTypeAssText);
    }
    if (isFileResource(_resource)) {
        return LookupSubtitleEditor(static_cast<SubtitleFileResource*>(_resource)->GetApplication(),
                                    kEditTypeSubtitleFile);
    }
    return nullptr;
}

rapidjson::Value AssAttributeImpl::Serialization(rapidjson::Document& document) {
    std::lock_guard<std::mutex> lock(*mutex_);
    auto& allocator = document.GetAllocator();
    rapidjson::Value object = _document ? morvanta::ass::DocumentToJson(_document, allocator)
                                        : rapidjson::Value(rapidjson::kObjectType);
    object.AddMember("leftTimestamp", rapidjson::Value(_start), allocator);
    object.AddMember("rightTimestamp", rapidjson::Value(_end), allocator);
    return object;
}

int AssAttributeImpl::Deserialization(const rapidjson::Value& object) {
    if (!object.IsObject()) {
        FW_LOG(LOG_ERROR, "subtitle attribute: the saved document is not an object");
        return -1;
    }
    // Everything is parsed and checked into locals before the lock is taken, so a refused document
    // leaves the block unchanged.
    double start = 0.0;
    double end = 0.0;
    if (!numberMember(object, "leftTimestamp", &start) || !numberMember(object, "rightTimestamp", &end)) {
        FW_LOG(LOG_ERROR, "subtitle attribute: the saved document has no timestamps");
        return -1;
    }
    int result = -1;
    AssDocument document = morvanta::ass::DocumentFromJson(object, &result);
    if (result != 0 || !document) {
        FW_LOG(LOG_ERROR, "subtitle attribute: the saved document cannot be read");
        return -1;
    }
    std::lock_guard<std::mutex> lock(*mutex_);
    _document = document;
    _start = start;
    _end = end;
    _dirty.exchange(true);
    return 0;
}

// Rebuilds the whole document as Init does, then puts only the fresh cue at `index` into the kept
// document, so edits to the other cues survive.
void AssAttributeImpl::resetDialogue(int index) {
    std::lock_guard<std::mutex> lock(*mutex_);
    AssDocument kept = _document;
    initLocked();
    const AssDocument fresh = _document;
    if (!kept || index < 0 || index >= kept.dialogueCount()) {
        return;  // the whole document is back to its state after Init
    }
    if (fresh && fresh != kept && index < fresh.dialogueCount()) {
        kept.setDialogue(index, fresh.dialogue(index));
    }
    _document = kept;
}

void AssAttributeImpl::markContentsDirty() {
    _dirty.exchange(true);
}

bool AssAttributeImpl::isResizable() {
    return _attribute != nullptr && _attribute->resize;
}

bool AssAttributeImpl::keepsScriptPlaySize() const {
    // An ASS/SSA file's sizes and positions are in its own play resolution, which libass scales to
    // the frame; every other document is laid out in the frame's own pixels.
    const AssSize own = _document.playSize();
    return _resource != nullptr && isFileResource(_resource) && readerTypeOf(_path) == morvanta::ass::kAssTextAss &&
           own.width > 0 && own.height > 0;
}

// Called by render with the mutex held and a document present. The order matters: the script has
// to see the final play size, and the text has to be formatted after the script has changed the
// cues.
void AssAttributeImpl::buildFrame() {
    if (!keepsScriptPlaySize()) {
        _document.setPlaySize(_renderSize);
    }
    if (_attribute != nullptr && !_attribute->script.empty()) {
        // The script gets the current length, so a 3.5 s block passes 3500; a zero or negative
        // length passes 0.
        const double duration = _end - _start;
        const auto ms = duration > 0.0 ? static_cast<std::uint64_t>(duration * 1000.0) : 0u;
        runScript(_document, _attribute->script, _attribute->folder, static_cast<std::int64_t>(ms));
    }
    const std::string text = morvanta::ass::document_format(_document);
    if (!_renderer) {
        const std::vector<std::string>& folders = FontDirectories();
        _renderer = morvanta::ass::makeSimpleRenderData(_renderSize, text, folders.empty() ? std::string() : folders[0]);
    } else {
        _renderer->setScript(_renderSize, text);
    }
}

int AssAttributeImpl::render(RendererPriv** slot, int framebuffer, std::uint64_t timeMs,
                             const SubtitleRenderSize& size) {
    // Held for the whole frame: the image list lives in the renderer until its next render.
    std::lock_guard<std::mutex> lock(*mutex_);
    const AssSize canvas{size.canvasWidth, size.canvasHeight};
    // A forced size fixes the layout, so a canvas change needs no rebuild. Otherwise a new canvas
    // size marks the document dirty, because the text is made for that size.
    if (_attribute != nullptr && _attribute->forceWidth > 0 && _attribute->forceHeight > 0) {
        _renderSize = {_attribute->forceWidth, _attribute->forceHeight};
    } else if (_renderSize != canvas) {
        _dirty.exchange(true);
        _renderSize = canvas;
    }
    if (!_document) {
        return 0;
    }
    // The flag is cleared before the rebuild, so a change marked without the lock while buildFrame
    // runs is picked up by the next frame.
    if (_dirty.exchange(false)) {
        buildFrame();
    }
    if (!_renderer) {
        return 0;
    }
    // A cue covers [start, end): libass shows an event at its start time and not at its end.
    lastRenderTimeMs_.store(timeMs);
    bool hasImages = false;
    const morvanta::ass::AssImageList& list = _renderer->render(timeMs, hasImages);
    if (!hasImages) {
        return 0;
    }
    if (framebuffer != 0) {
        glte::BindFramebuffer(static_cast<GLuint>(framebuffer));
    }
    std::vector<SsaImage> images;
    images.reserve(list.size());
    for (const auto& bitmap : list) {
        images.push_back({bitmap->x(), bitmap->y(), bitmap->width(), bitmap->height(), bitmap->bytesPerPixel(),
                          bitmap->color(), bitmap->data()});
    }
    const auto f = [](std::int32_t v) { return static_cast<float>(v); };
    // Canvas, target and layout sizes go in separately, since a forced layout size can differ from
    // the canvas.
    SsaRenderer::instance().rendering(slot, images, {f(size.canvasWidth), f(size.canvasHeight)},
                                      {f(size.targetWidth), f(size.targetHeight)},
                                      {f(_renderSize.width), f(_renderSize.height)});
    return 0;
}

// Releases the renderer shared by all blocks, not this block's own `_renderer`.
void AssAttributeImpl::clearRenderer() {
    SsaRenderer::releaseShared();
    std::fputs("clearRenderer2\n", stderr);
}

std::u16string AssAttributeImpl::currentContent() {
    std::lock_guard<std::mutex> lock(*mutex_);
    std::u16string content;
    if (!_document) {
        return content;
    }
    content.reserve(1024);
    // The texts are joined with no separator: cues Hello and World give HelloWorld.
    for (const AssDialogue& dialogue : _document.dialogues()) {
        content += dialogue.Text();
    }
    return content;
}

// The property object gets this block's mutex along with the document, so that both can lock the
// same one.
ISubDocumentProperty* AssAttributeImpl::documentProperty() {
    return CreateSubDocumentProperty(document(), mutex_);
}
