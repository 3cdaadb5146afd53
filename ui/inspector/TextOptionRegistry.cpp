// The text modules' entries in the module table, and the wrapper classes of text clips.
#include "inspector/InspectorModuleTable.h"
#include "inspector/TextOptionBase.h"
#include "inspector/TextOptions.h"
#include "inspector/TitleLookOptions.h"

// The module codes are the keys the factories are registered under. Each factory ignores its int
// argument and returns a bare pointer to a new module on every call, so the caller has to take
// ownership.
void RegisterTextOptions() {
    RegisterInspectorModule(MODULE_TEXT_EDITOR, [](int) -> StackDiscloseViewController* { return new TextEditorOpt(); });
    RegisterInspectorModule(MODULE_SUBTITLE_TEXT, [](int) -> StackDiscloseViewController* { return new SBTextOpt(); });
    RegisterInspectorModule(MODULE_TITLE_FILTER, [](int) -> StackDiscloseViewController* { return new SMFilterOpt(); });
    RegisterInspectorModule(MODULE_TITLE_BORDER, [](int) -> StackDiscloseViewController* { return new SMBorderOpt(); });
    RegisterInspectorModule(MODULE_TITLE_SHADOW, [](int) -> StackDiscloseViewController* { return new SMShadowOpt(); });
    RegisterInspectorModule(MODULE_TITLE_CHAR, [](int) -> StackDiscloseViewController* { return new SMCharOpt(); });
    RegisterInspectorModule(MODULE_TITLE_TEXT, [](int) -> StackDiscloseViewController* { return new SMTextOpt(); });
    // make returns a pointer to the derived class, and the conversion keeps the lambda's deduced
    // return type at the base pointer. The object itself stays an InspectorMarkWrapper, so a
    // dynamic_cast still reaches its InspectorDocumentWrapper side.
    SetExternalPropertyWrapperMaker(ExternalPropertyWrapper::Mark,
                                    [](std::shared_ptr<MediaPlayerWrapper> player, TimelineClipMirror* clip) {
                                        return std::shared_ptr<PropertyMgrBaseWrapper>(
                                            InspectorMarkWrapper::make(std::move(player), clip));
                                    });
    // Subtitle documents take the same route with their own class.
    SetExternalPropertyWrapperMaker(ExternalPropertyWrapper::SubtitleDoc,
                                    [](std::shared_ptr<MediaPlayerWrapper> player, TimelineClipMirror* clip) {
                                        return std::shared_ptr<PropertyMgrBaseWrapper>(
                                            InspectorSubtitleDocWrapper::make(std::move(player), clip));
                                    });
}
