#pragma once
// A small window that edits one bookmark: its name, its colour out of seven, and deletion. A
// colour choice reaches the model at once; Done writes the name. Its handler is told about
// deletion and completion; the window closes in either case.
//
// The window is laid out for a timeline bookmark or for a clip's bookmark (with the clip's
// picture); its comment area is laid out but neither filled from nor stored in the bookmark.

#include <QDialog>
#include <QImage>

#include <array>
#include <memory>

class LColorButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class TimelineBookmarkWrapper;

// What the marker editor tells its owner; both messages have empty defaults.
class MarkerEditorHandler {
public:
    virtual ~MarkerEditorHandler() = default;
    virtual void performDeleteAction(TimelineBookmarkWrapper* /*tag*/) {}
    virtual void updateTimelineTag(TimelineBookmarkWrapper* /*tag*/) {}
};

class MarkerEditorWindowController : public QDialog {
    Q_OBJECT
public:
    static constexpr int kColorCount = 7;
    static constexpr int kWindowWidth = 500;
    static constexpr int kWindowHeight = 320;

    explicit MarkerEditorWindowController(QWidget* parent = nullptr);
    ~MarkerEditorWindowController() override;

    // Keeps the kind, then loads the tag, then lays the window out for the kind.
    void loadWindowWithHandler(MarkerEditorHandler* handler, std::shared_ptr<TimelineBookmarkWrapper> tag,
                               bool timelineType);
    // Keeps the handler (not owned: it outlives the window's use) and the tag, and shows them: the
    // title, the time as "HH:MM:SS.mmm", the button of the tag's colour on (red when none matches).
    void loadWindowWithHandler(MarkerEditorHandler* handler, std::shared_ptr<TimelineBookmarkWrapper> tag);
    // Lays the views out for a timeline bookmark or a clip's bookmark.
    void updateUI();
    // The clip's picture shown beside a clip bookmark.
    void setThumbnail(const QImage& image);

    // The action of every button: colour buttons, Delete and Done; other senders are ignored.
    void performOperation(QObject* sender);

    bool isTimelineType() const { return isTimelineType_; }
    TimelineBookmarkWrapper* privateTag() const { return privateTag_.get(); }
    // Red, orange, yellow, green, cyan, blue, purple.
    static const std::array<QColor, kColorCount>& colorSchemas();
    LColorButton* colorButton(int index) const { return colorButtons_[static_cast<size_t>(index)]; }
    QLineEdit* nameField() const { return nameField_; }
    QLabel* timeValueLabel() const { return timeValueLabel_; }
    QPushButton* deleteButton() const { return deleteButton_; }
    QPushButton* doneButton() const { return doneButton_; }
    QLabel* thumbnailView() const { return thumbnailView_; }
    QWidget* tagEditorView() const { return tagEditorView_; }
    QTextEdit* commentView() const { return commentView_; }

private:
    void updateTagColor(LColorButton* button);
    void deleteMarker();
    void doneAction();
    // Places a view by a frame in window points counted from the bottom left.
    static void placeFromBottom(QWidget* view, double x, double y, double width, double height);

    MarkerEditorHandler* handler_ = nullptr;  // not owned
    std::shared_ptr<TimelineBookmarkWrapper> privateTag_;
    bool isTimelineType_ = true;
    // The views, owned by the window through tagEditorView_.
    QWidget* tagEditorView_ = nullptr;
    QLabel* thumbnailView_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QLabel* timeLabel_ = nullptr;
    QLabel* timeValueLabel_ = nullptr;
    QLabel* commentLabel_ = nullptr;
    QTextEdit* commentView_ = nullptr;  // scrolls itself: its frame is the comment's scroll view
    QLabel* colorLabel_ = nullptr;
    std::array<LColorButton*, kColorCount> colorButtons_{};
    QPushButton* deleteButton_ = nullptr;
    QPushButton* doneButton_ = nullptr;
};
