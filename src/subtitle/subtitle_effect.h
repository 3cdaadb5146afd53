#pragma once
// The subtitle library's entry points for the rest of the program: creating the attribute of a
// subtitle, title or text-effect block, drawing it, editing a title in the preview, and the
// property interfaces of the panels. Code outside the library knows the attribute only as an
// ObjectAttribute; every entry checks that it is a subtitle attribute and otherwise answers a
// neutral value (false, 0, a zero frame, (1, 1), an empty string) and does nothing. The three
// property entries also log the stale or foreign attribute they were given.
//
// Threads: drawing (SubtitleRendering, SubtitleReleaseGLResources) runs on the player's drawing
// thread with its GL context current; everything else on the main thread. The attribute's own lock
// keeps edits and frame builds apart.

#include <cstdint>
#include <string>
#include <utility>

#include "subtitle/SubtitleAttributeBase.h"

class ObjectAttribute;
class Resource;
class SubtitleResource;
class TextEffectConfig;

// Installs the library's factories into the subtitle resources, its drawing entry points into the
// renderer and its answers about titles into the playback engine. Runs once at library start;
// calling it again does no harm.
void InstallSubtitleLibrary();

// New, initialised attributes the caller owns; null when Init fails.
ObjectAttribute* CreateSubtitleAttribute(SubtitleResource* resource, const TextEffectConfig* config);
ObjectAttribute* CreateSubtitleFileAttribute(Resource* resource, const std::string& path);

// Draws the attribute at timeMs (from the clip's start) into `framebuffer` (0: the bound target)
// with the caller's renderer slot of its kind; the render's result (1: refresh the preview).
int SubtitleRendering(RendererPriv** assSlot, RendererPriv** titleSlot, ObjectAttribute* attribute,
                      int framebuffer, std::uint64_t timeMs, const SubtitleRenderSize* size);
void SubtitleReleaseGLResources(ObjectAttribute* attribute);
// The implementation's key of what SubtitleRendering would draw (SubtitleAttributeBase::pictureKey);
// empty for a null or foreign attribute. Any thread.
std::string SubtitlePictureKey(ObjectAttribute* attribute, std::uint64_t timeMs,
                               const SubtitleRenderSize* size);
bool SubtitleIsEditable(ObjectAttribute* attribute);
void SubtitleBeginEditing(ObjectAttribute* attribute);
void SubtitleEndEditing(ObjectAttribute* attribute);
void SubtitleInsertText(ObjectAttribute* attribute, const std::string& utf8);
// backward: the character before the caret (Backspace); otherwise the one after it.
void SubtitleDeleteText(ObjectAttribute* attribute, bool backward);
// 0 left, 1 right, 2 up, 3 down.
void SubtitleMoveCursor(ObjectAttribute* attribute, int direction);
// phase 0 press, 1 drag, 2 release (with confirm); point: x, y in fractions of the target.
void SubtitleMouseEvent(ObjectAttribute* attribute, int phase, const float* point, bool editing,
                        bool confirm);
SubtitleFrame SubtitleGetFrame(ObjectAttribute* attribute);
void SubtitleSetFrame(ObjectAttribute* attribute, const SubtitleFrame* frame);
// rect: x, y, width, height; phase 0 begin, 1 update, 2 end.
std::pair<float, float> SubtitleSetZoomFrame(ObjectAttribute* attribute, const float* rect, int phase);
// 1 ASS document, 2 title; 0 for a null or foreign attribute.
int SubtitleGetPropertyType(ObjectAttribute* attribute);
// New objects the caller owns; null for the other kind of attribute.
ISubDocumentProperty* SubtitleGetDocumentProperty(ObjectAttribute* attribute);
IMarkProperty* SubtitleGetMarkProperty(ObjectAttribute* attribute);
// The next frame rebuilds the document (script, export, renderer).
void SubtitleMarkContentsDirty(ObjectAttribute* attribute);
// Calls the attribute's listeners with code 0.
void SubtitleSendRefresh(ObjectAttribute* attribute);
void SubtitleResetDialogue(ObjectAttribute* attribute, int index);
std::u16string SubtitleCurrentContent(ObjectAttribute* attribute);

void SubtitleClearRenderer(ObjectAttribute* attribute);
// True, with the frame, when the point lies in the title's frame.
bool SubtitleHitTestFrame(ObjectAttribute* attribute, const float* point, SubtitleFrame* frame);
void SubtitleSetAngle(ObjectAttribute* attribute, float degrees);
float SubtitleGetAngle(ObjectAttribute* attribute);
bool SubtitleIsResizable(ObjectAttribute* attribute);
// Deletes any attribute through its virtual destructor.
void SubtitleDestroyAttribute(ObjectAttribute* attribute);
