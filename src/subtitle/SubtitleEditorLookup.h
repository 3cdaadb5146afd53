#pragma once
// How a subtitle attribute finds its inspector editor: the application core registers a lookup
// that answers an application object's editor of an edit type. Without a lookup, or without an
// application object, there is no editor.

class CApplication;

class ISubtitleEditorLookup {
public:
    virtual ~ISubtitleEditorLookup() = default;
    // The editor registered in `application` for the edit type, or null.
    virtual void* GetEditor(CApplication* application, int editType) const = 0;
};

// Edit types the subtitle attributes ask for.
inline constexpr int kEditTypeAssText = 8;
inline constexpr int kEditTypeTitle = 9;
inline constexpr int kEditTypeSubtitleFile = 10;

// Installs the lookup (not owned; null removes it). Set once at start, before any attribute asks.
void SetSubtitleEditorLookup(const ISubtitleEditorLookup* lookup);
// The editor of that edit type in the application; null without an application or a lookup.
void* LookupSubtitleEditor(CApplication* application, int editType);
