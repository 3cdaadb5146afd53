#pragma once
// The preview's rulers and guide lines as the editor view offers them: the toolbar that shows or
// hides the rulers and the guides, locks and clears the guides and picks their colour, the three
// add-guide buttons (horizontal, vertical, both) that start a guide drag, and the rulers' pixel
// count from the project's picture size. Guide visibility and locking are the main player's;
// ruler visibility is a project setting. Owned by the editor view; its buttons are children of the
// view.

#include <QPointer>
#include <QSize>

#include <array>
#include <cstdint>
#include <functional>

class CrossDragButton;
class QHBoxLayout;
class QToolButton;
class QWidget;
class VE2ViewController;

// The colour a new guide gets: the one last chosen in the editor (0xRRGGBB), cyan until then.
uint32_t GetCurrentLineColor();

class EditorGuides {
public:
    // The guide colours by index: cyan, blue, purple.
    static constexpr std::array<uint32_t, 3> kLineColors = {0x4AFFFF, 0x4A84FF, 0xFF4AFF};

    explicit EditorGuides(VE2ViewController& view);
    EditorGuides(const EditorGuides&) = delete;
    EditorGuides& operator=(const EditorGuides&) = delete;

    // Makes the guide toolbar's buttons in `row` (children of `parent`).
    void buildButtons(QWidget* parent, QHBoxLayout* row);
    // After the player exists: colour 0, rulers of 0 x 0 pixels, the add buttons' actions, and the
    // rulers' pixels following the project's picture size.
    void setup();

    void setLineColor(int index);
    void setLineDisplayState(int state);
    int getShowLineState() const;
    void setLineLockState(int state);
    int getLineLockState() const;
    void setRulerDisplayState(int state);
    int getRulerDisplayState() const;
    void setPreviewRulerPixels(int width, int height);
    // The project's picture size on the rulers, when both sides are above 0.
    void updatePreviewRuler();
    // A project was loaded: the buttons take the player's and the project's states and the ruler
    // visibility is applied again.
    void projectDidLoad();
    // Starts a simulated guide drag of the add button's line type (1 horizontal, 2 vertical, 3 both)
    // on the player's view, after the current event.
    void doAddLineAction(int dragLineType);
    void cleanLines();
    // Switches the guide display on (player and button) when it is off.
    void showRefLines();
    void onAddLineButtonStartDrag();

    // The player's view (the preview's GL view by default).
    std::function<QWidget*()> playerView;

    QToolButton* displayRulerButton() const { return displayRulerButton_; }
    QToolButton* displayLineButton() const { return displayLineButton_; }
    QToolButton* lineColorButton(int index) const { return lineColorButtons_[static_cast<size_t>(index)]; }
    QToolButton* lineLockButton() const { return lineLockButton_; }
    QToolButton* cleanLineButton() const { return cleanLineButton_; }
    CrossDragButton* addHLineButton() const { return addHLineButton_; }
    CrossDragButton* addVLineButton() const { return addVLineButton_; }
    CrossDragButton* addCLineButton() const { return addCLineButton_; }
    QSize rulerPixels() const { return rulerPixels_; }

private:
    VE2ViewController& view_;
    QSize rulerPixels_;
    const void* appliedSettings_ = nullptr;  // the project settings the states were taken from
    // Children of the view.
    QToolButton* displayRulerButton_ = nullptr;
    QToolButton* displayLineButton_ = nullptr;
    std::array<QToolButton*, 3> lineColorButtons_{};
    QToolButton* lineLockButton_ = nullptr;
    QToolButton* cleanLineButton_ = nullptr;
    CrossDragButton* addHLineButton_ = nullptr;
    CrossDragButton* addVLineButton_ = nullptr;
    CrossDragButton* addCLineButton_ = nullptr;
};
