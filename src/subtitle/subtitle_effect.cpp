/*
 * Lets code that holds only an ObjectAttribute pointer work with the SubtitleAttribute behind it.
 * Nearly all entries cast the pointer, then forward to one method of the attribute; a failed cast
 * ends the call with a neutral result. No attribute state is kept here. Creation goes through
 * function pointers: static initialisation hands the factories and the cue reader to the resource
 * classes, which can then make attributes by calling back into this unit. The create functions
 * pass ownership out as a raw pointer, and SubtitleDestroyAttribute is its counterpart.
 */
#include "subtitle/subtitle_effect.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "base/CLog.h"
#include "resource/SubtitleFileResource.h"
#include "resource/SubtitleResource.h"
#include "subtitle/AssAttributeImpl.h"
#include "subtitle/SubtitleAttribute.h"
#include "subtitle/SubtitleGlBridge.h"

namespace {

// The cast reads the runtime type of the object, so the pointer must be null or point to a live
// attribute. A live attribute of another kind gives null, like a null pointer.
SubtitleAttribute* subtitleOf(ObjectAttribute* attribute) {
    return attribute != nullptr ? dynamic_cast<SubtitleAttribute*>(attribute) : nullptr;
}

// For the entries whose callers must hold a subtitle attribute: a panel may still hold a stale one.
SubtitleAttribute* requireSubtitle(ObjectAttribute* attribute, const char* entry) {
    // Same test as subtitleOf plus an error line. It still returns null, so each caller has to
    // check the result before using it.
    SubtitleAttribute* subtitle = subtitleOf(attribute);
    if (subtitle == nullptr) {
        FW_LOG(LOG_ERROR, "%s: %s is not a subtitle attribute", entry,
               attribute == nullptr ? "null" : "the attribute");
    }
    return subtitle;
}

// Keeps the new attribute in the unique_ptr until Init has succeeded. On failure the unique_ptr
// destroys the half-built object on return and the caller gets null, so nothing is left to free.
ObjectAttribute* initialised(std::unique_ptr<SubtitleAttribute> attribute) {
    return attribute->Init() ? attribute.release() : nullptr;
}

ObjectAttribute* makeResourceAttribute(SubtitleResource* resource, const TextEffectConfig* config) {
    return CreateSubtitleAttribute(resource, config);
}

// Takes the file resource by its own type and lets it convert to the Resource pointer that
// CreateSubtitleFileAttribute expects.
ObjectAttribute* makeFileAttribute(SubtitleFileResource* resource, const std::string& path) {
    return CreateSubtitleFileAttribute(resource, path);
}

// Summarises a subtitle file without creating an attribute. A file that yields no document returns
// the default summary, so the caller sees no separate error.
SubtitleFileResource::CueSummary readCues(const std::string& path) {
    SubtitleFileResource::CueSummary summary;
    morvanta::ass::TextCharset charset;
    const morvanta::ass::AssDocument document = AssAttributeImpl::readFile(path, &charset);
    if (!document) {
        return summary;
    }
    // The charset name is reported only when the reader had to assume it; otherwise assumedCharset
    // keeps its default.
    if (charset.assumed) {
        summary.assumedCharset = charset.name;
    }
    summary.cues = document.dialogueCount();
    // The conversion to double comes before the division so that part seconds survive: 61500 ms
    // becomes 61.5, not 61.
    summary.endSec = static_cast<double>(AssAttributeImpl::latestCueEndMs(document)) / 1000.0;
    return summary;
}

// Installed when the library is linked in (this unit is, as soon as anything calls an entry).
[[maybe_unused]] const bool kInstalled = (InstallSubtitleLibrary(), true);

}  // namespace

// Called by the initialiser of kInstalled, therefore during static initialisation. The order
// between units is not fixed there, so what these setters write to must not rely on a dynamic
// initialiser that may run later and overwrite it.
void InstallSubtitleLibrary() {
    SubtitleResource::SetAttributeFactory(&makeResourceAttribute);
    SubtitleFileResource::SetAttributeFactory(&makeFileAttribute);
    SubtitleFileResource::SetCueReader(&readCues);
    InstallSubtitleGlEntryPoints();
    InstallSubtitlePlayerEffects();
}

ObjectAttribute* CreateSubtitleAttribute(SubtitleResource* resource, const TextEffectConfig* config) {
    return initialised(std::make_unique<SubtitleAttribute>(resource, config));
}

ObjectAttribute* CreateSubtitleFileAttribute(Resource* resource, const std::string& path) {
    return initialised(std::make_unique<SubtitleAttribute>(resource, path));
}

// The caller owns one renderer slot per kind and passes both; the attribute's type decides which
// one render receives. A missing attribute or size returns 0 before the type is looked at.
int SubtitleRendering(RendererPriv** assSlot, RendererPriv** titleSlot, ObjectAttribute* attribute,
                      int framebuffer, std::uint64_t timeMs, const SubtitleRenderSize* size) {
    SubtitleAttribute* subtitle = subtitleOf(attribute);
    if (subtitle == nullptr || size == nullptr) {
        return 0;
    }
    const int type = subtitle->propertyType();
    // Only 1 and 2 have a slot. The check has to come before the choice below, which would treat a
    // type such as 3 as a title. Unlike an assert, this also stops the process in builds with
    // NDEBUG.
    if (!(type > 0 && type < 3)) {
        FW_LOG(LOG_FATAL, "subtitle_effect: SubtitleRendering: assertion \"type > 0 && type < 3\" failed");
        std::abort();
    }
    return subtitle->render(type == 1 ? assSlot : titleSlot, framebuffer, timeMs, *size);
}

// Releases nothing, so a caller must not count on it to free the renderers held in the slots it
// passes to SubtitleRendering.
void SubtitleReleaseGLResources(ObjectAttribute* /*attribute*/) {}

// A missing size also gives an empty key, so an empty result does not tell the caller which
// argument was absent.
std::string SubtitlePictureKey(ObjectAttribute* attribute, std::uint64_t timeMs,
                               const SubtitleRenderSize* size) {
    SubtitleAttribute* subtitle = subtitleOf(attribute);
    return subtitle != nullptr && size != nullptr ? subtitle->pictureKey(timeMs, *size) : std::string();
}

bool SubtitleIsEditable(ObjectAttribute* attribute) {
    SubtitleAttribute* subtitle = subtitleOf(attribute);
    return subtitle != nullptr && subtitle->isEditable();
}

// Makes no isEditable test of its own; callers that depend on the answer ask SubtitleIsEditable
// first.
void SubtitleBeginEditing(ObjectAttribute* attribute) {
    if (SubtitleAttribute* subtitle = subtitleOf(attribute)) {
        subtitle->setEditing(true);
    }
}

void SubtitleEndEditing(ObjectAttribute* attribute) {
    if (SubtitleAttribute* subtitle = subtitleOf(attribute)) {
        subtitle->setEditing(false);
    }
}

void SubtitleInsertText(ObjectAttribute* attribute, const std::string& utf8) {
    if (SubtitleAttribute* subtitle = subtitleOf(attribute)) {
        subtitle->insertText(utf8);
    }
}

void SubtitleDeleteText(ObjectAttribute* attribute, bool backward) {
    if (SubtitleAttribute* subtitle = subtitleOf(attribute)) {
        subtitle->deleteText(backward);
    }
}

// The direction is forwarded without a range check here.
void SubtitleMoveCursor(ObjectAttribute* attribute, int direction) {
    if (SubtitleAttribute* subtitle = subtitleOf(attribute)) {
        subtitle->moveCursor(direction);
    }
}

// The point must hold two floats, x then y. The confirm flag matters for a release alone; press
// and drag drop it.
void SubtitleMouseEvent(ObjectAttribute* attribute, int phase, const float* point, bool editing,
                        bool confirm) {
    SubtitleAttribute* subtitle = subtitleOf(attribute);
    if (subtitle == nullptr || point == nullptr) {
        return;
    }
    switch (phase) {
        case 0:
            subtitle->mouseDown(point, editing);
            break;
        case 1:
            subtitle->mouseDragged(point, editing);
            break;
        case 2:
            subtitle->mouseUp(point, editing, confirm);
            break;
        // An unknown phase is ignored and leaves the attribute untouched.
        default:
            break;
    }
}

SubtitleFrame SubtitleGetFrame(ObjectAttribute* attribute) {
    SubtitleAttribute* subtitle = subtitleOf(attribute);
    return subtitle != nullptr ? subtitle->frame() : SubtitleFrame{};
}

// A null frame keeps the current one; it does not reset it.
void SubtitleSetFrame(ObjectAttribute* attribute, const SubtitleFrame* frame) {
    SubtitleAttribute* subtitle = subtitleOf(attribute);
    if (subtitle != nullptr && frame != nullptr) {
        subtitle->setFrameNotify(*frame);
    }
}

// Neither rect nor phase is checked at this level; both reach setZoomFrame as given.
std::pair<float, float> SubtitleSetZoomFrame(ObjectAttribute* attribute, const float* rect, int phase) {
    SubtitleAttribute* subtitle = subtitleOf(attribute);
    return subtitle != nullptr ? subtitle->setZoomFrame(rect, phase) : std::make_pair(1.0f, 1.0f);
}

// The fallback 0 lies outside the types 1 and 2 that SubtitleRendering accepts, so it cannot be
// mistaken for a real kind.
int SubtitleGetPropertyType(ObjectAttribute* attribute) {
    SubtitleAttribute* subtitle = requireSubtitle(attribute, "SubtitleGetPropertyType");
    return subtitle != nullptr ? subtitle->propertyType() : 0;
}

// Null can mean a foreign attribute, which is logged, or a subtitle attribute of the other kind,
// for which nothing is logged here.
ISubDocumentProperty* SubtitleGetDocumentProperty(ObjectAttribute* attribute) {
    SubtitleAttribute* subtitle = requireSubtitle(attribute, "SubtitleGetDocumentProperty");
    return subtitle != nullptr ? subtitle->documentProperty() : nullptr;
}

IMarkProperty* SubtitleGetMarkProperty(ObjectAttribute* attribute) {
    SubtitleAttribute* subtitle = requireSubtitle(attribute, "SubtitleGetMarkProperty");
    return subtitle != nullptr ? subtitle->markProperty() : nullptr;
}

void SubtitleMarkContentsDirty(ObjectAttribute* attribute) {
    if (SubtitleAttribute* subtitle = subtitleOf(attribute)) {
        subtitle->markContentsDirty();
    }
}

void SubtitleSendRefresh(ObjectAttribute* attribute) {
    if (SubtitleAttribute* subtitle = subtitleOf(attribute)) {
        subtitle->sendRefresh();
    }
}

void SubtitleResetDialogue(ObjectAttribute* attribute, int index) {
    if (SubtitleAttribute* subtitle = subtitleOf(attribute)) {
        subtitle->resetDialogue(index);
    }
}

std::u16string SubtitleCurrentContent(ObjectAttribute* attribute) {
    SubtitleAttribute* subtitle = subtitleOf(attribute);
    return subtitle != nullptr ? subtitle->currentContent() : std::u16string();
}

void SubtitleClearRenderer(ObjectAttribute* attribute) {
    if (SubtitleAttribute* subtitle = subtitleOf(attribute)) {
        subtitle->clearRenderer();
    }
}

// When the attribute or the point is missing, the && chain stops before hitTest and the frame is
// not written. Read the frame only after a true result.
bool SubtitleHitTestFrame(ObjectAttribute* attribute, const float* point, SubtitleFrame* frame) {
    SubtitleAttribute* subtitle = subtitleOf(attribute);
    return subtitle != nullptr && point != nullptr && subtitle->hitTest(point, frame);
}

void SubtitleSetAngle(ObjectAttribute* attribute, float degrees) {
    if (SubtitleAttribute* subtitle = subtitleOf(attribute)) {
        subtitle->setAngleNotify(degrees);
    }
}

float SubtitleGetAngle(ObjectAttribute* attribute) {
    SubtitleAttribute* subtitle = subtitleOf(attribute);
    return subtitle != nullptr ? subtitle->angle() : 0.0f;
}

bool SubtitleIsResizable(ObjectAttribute* attribute) {
    SubtitleAttribute* subtitle = subtitleOf(attribute);
    return subtitle != nullptr && subtitle->isResizable();
}

// Does no cast, so it takes any attribute kind; deleting null has no effect. The pointer, and
// every copy of it, is invalid afterwards.
void SubtitleDestroyAttribute(ObjectAttribute* attribute) {
    delete attribute;
}
