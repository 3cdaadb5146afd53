#pragma once
// The inspector's ten panels, one per edit type (index 7 has none): which module codes each
// accepts, its reset all, and what single panels add (folded audio and pitch in the pure-video
// family, the text panel's dialogue modules, the title panel's handle reload, the effect panel's
// conditional modules). MakeInspectorPanel is the editor factory the application core calls at
// start-up. GUI thread only.

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "inspector/MediaAttFoldViewController.h"

// What the subtitle-document and title wrappers (made outside this library) tell the text and
// title panels; a wrapper that does not adopt it has no dialogues and nothing to reload.
class InspectorDocumentWrapper {
public:
    virtual ~InspectorDocumentWrapper() = default;
    // The subtitle document's dialogues.
    virtual int nbDialog() const { return 0; }
    // Re-reads the document (text) or takes a fresh title handle (title).
    virtual void reload() {}
    // Lets the title handle go.
    virtual void reset() {}
};

// What the effect wrapper tells the effect panel.
class InspectorEffectWrapper {
public:
    virtual ~InspectorEffectWrapper() = default;
    virtual bool hasPropertyItems() const = 0;
    virtual bool hasScopeTracks() const = 0;
};

class MediaEditorViewController : public MediaAttFoldViewController {
    Q_OBJECT
public:
    explicit MediaEditorViewController(int panelIndex = 0, QWidget* parent = nullptr)
        : MediaAttFoldViewController(panelIndex, parent) {}
    void resetAllProperties() override;

protected:
    bool acceptsCode(int code) const override;
};

class PureVideoEditorViewController : public MediaEditorViewController {
    Q_OBJECT
public:
    explicit PureVideoEditorViewController(int panelIndex = 1, QWidget* parent = nullptr)
        : MediaEditorViewController(panelIndex, parent) {}

protected:
    // Folds the audio and pitch modules when the view first loads.
    void viewDidLoad() override;
};

class PureVideoOverlayEditorViewController : public PureVideoEditorViewController {
    Q_OBJECT
public:
    explicit PureVideoOverlayEditorViewController(int panelIndex = 2, QWidget* parent = nullptr)
        : PureVideoEditorViewController(panelIndex, parent) {}
    void resetAllProperties() override;

protected:
    bool acceptsCode(int code) const override;
};

class PictureEditorViewController : public PureVideoEditorViewController {
    Q_OBJECT
public:
    explicit PictureEditorViewController(int panelIndex = 4, QWidget* parent = nullptr)
        : PureVideoEditorViewController(panelIndex, parent) {}

protected:
    bool acceptsCode(int code) const override;
};

class PictureOverlayEditorViewController : public PureVideoEditorViewController {
    Q_OBJECT
public:
    explicit PictureOverlayEditorViewController(int panelIndex = 5, QWidget* parent = nullptr)
        : PureVideoEditorViewController(panelIndex, parent) {}
    void resetAllProperties() override;

protected:
    bool acceptsCode(int code) const override;
};

class SubtitleFileEditorViewController : public PureVideoEditorViewController {
    Q_OBJECT
public:
    explicit SubtitleFileEditorViewController(int panelIndex = 10, QWidget* parent = nullptr)
        : PureVideoEditorViewController(panelIndex, parent) {}
    void resetAllProperties() override {}

protected:
    bool acceptsCode(int code) const override;
};

class AudioEditorViewController : public MediaAttFoldViewController {
    Q_OBJECT
public:
    explicit AudioEditorViewController(int panelIndex = 3, QWidget* parent = nullptr)
        : MediaAttFoldViewController(panelIndex, parent) {}
    void resetAllProperties() override;
    // The reset-all button's immediate reset (no alert, no bracket); other senders do nothing.
    void performOperation(QObject* sender);

protected:
    bool acceptsCode(int code) const override;
};

class EffectEditorViewController : public MediaAttFoldViewController {
    Q_OBJECT
public:
    explicit EffectEditorViewController(int panelIndex = 6, QWidget* parent = nullptr)
        : MediaAttFoldViewController(panelIndex, parent) {}

protected:
    bool acceptsCode(int code) const override;
};

class TextEditorViewController : public MediaAttFoldViewController {
    Q_OBJECT
public:
    explicit TextEditorViewController(int panelIndex = 8, QWidget* parent = nullptr)
        : MediaAttFoldViewController(panelIndex, parent) {}
    void setMediaProperty(std::shared_ptr<PropertyMgrBaseWrapper> wrapper) override;
    void reloadProperty(int mode) override;
    void viewWillRemove() override;
    // Re-reads the document, hands every module its dialogue again and redraws the preview.
    void reloadAssDocument();
    // Opens the advanced text editor on one dialogue through the opener, then re-reads the document.
    void onAdvanceActionDialogIndex(int index);
    using AdvancedEditorOpener = std::function<void(TextEditorViewController& panel, int dialogIndex)>;
    // The advanced text editor, registered by the sub-editors; empty: none (the button is disabled).
    static void SetAdvancedEditorOpener(AdvancedEditorOpener opener);
    static bool HasAdvancedEditor();

    bool refreshRequest() const { return refreshRequest_; }
    int subModuleCount() const { return subModuleCount_; }

protected:
    bool acceptsCode(int code) const override;
    std::vector<StackDiscloseViewController*> buildOptionsModules() override;
    void viewDidLoad() override;

private:
    bool refreshRequest_ = false;
    int subModuleCount_ = 0;
};

class MarkEditorViewController : public MediaAttFoldViewController {
    Q_OBJECT
public:
    explicit MarkEditorViewController(int panelIndex = 9, QWidget* parent = nullptr)
        : MediaAttFoldViewController(panelIndex, parent) {}
    ~MarkEditorViewController() override;
    void reloadProperty(int mode) override;

protected:
    bool acceptsCode(int code) const override;
};

// The panel of `editType` with its module order (GetSubmodulesOrder), owned by the caller; null
// for 7 and any type without a panel.
MediaAttFoldViewController* MakeInspectorPanel(int editType, const std::vector<int>& moduleOrder);
