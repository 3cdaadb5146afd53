#pragma once
// The preview's GL view: a native child window whose surface the on-screen GL device draws into, and
// where the user works on the picture. It reports its frame and pixel ratio to the device, turns
// mouse events (normalised, origin bottom left), Escape, the input method's commands and committed
// text into the device's calls, takes reference-line drags (MIME type kLineDragFormat) and simulated
// line drags started by a button, and shows the cursor each call answers.

#include <QPointF>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

class EglGLDevice;
class QKeyEvent;
class QMimeData;

class GLPreviewView : public QWidget {
public:
    // The MIME format of a line drag; its payload is the line type (int32, 0 horizontal, 1 vertical,
    // 2 both), the line colour (uint32, 0xRRGGBB), both in host order, then the process's drag token
    // (ProcessDragToken).
    static constexpr const char* kLineDragFormat = "com.morvanta.playersplitline";

    // Input-method commands the view understands; others are ignored.
    enum class Command {
        MoveLeft,
        MoveRight,
        MoveUp,
        MoveDown,
        MoveToLineStart,
        MoveToLineEnd,
        DeleteForward,
        DeleteBackward,
        InsertNewline,
        CancelOperation,
        Other
    };

    // `device` is not owned and must outlive the view (or be detached with setDevice(nullptr)).
    explicit GLPreviewView(EglGLDevice* device, QWidget* parent = nullptr);
    ~GLPreviewView() override;

    void setDevice(EglGLDevice* device);
    // The mouse reaches the device only while tracking is on.
    void setTrackMouseEvent(bool on);
    bool trackMouseEvent() const { return tracking_; }
    // The colour of a simulated line drag (the guide-line colour the user picked).
    void setLineColorProvider(std::function<uint32_t()> provider) { lineColor_ = std::move(provider); }

    // A reference-line drag started by a button: 1 a vertical line, 0 a horizontal one, anything else
    // (or nothing) both. It follows the pointer and ends at the next press anywhere.
    void performDragSimulate(std::optional<int> number);
    bool isSimulatingDrag() const { return simulating_; }
    // Rebuilds the pointer tracking: the application event filter while a simulated drag runs,
    // the view's own mouse tracking otherwise.
    void resetTrackArea();

    // A line drag's data for a drag source; it carries this process's drag token.
    static QMimeData* makeLineDragData(int32_t lineType, uint32_t lineColor);
    // Reads a line drag's data; false when the format is missing, its payload is not valid or it was
    // not started in this process (another token or none).
    static bool readLineDragData(const QMimeData* data, int32_t* lineType, uint32_t* lineColor);

    // An input-method command, as the text-input path delivers it.
    void doCommand(Command command);
    // Committed text of the input method.
    void insertText(const QString& text);

    // The cursor shown after the last event, and how often it was changed.
    int cursorShape() const { return shape_; }
    int cursorChanges() const { return cursorChanges_; }
    // Shows the cursor of `shape` (0 to 11; other values print a message and give the arrow), only
    // when it differs from the current one.
    void updateCursor(int shape);

    // Whether `key` belongs to the text while a title is edited (arrows, Home, End, deletion,
    // Return, Escape and typed characters without Ctrl or Meta).
    static bool IsTextEditingKey(const QKeyEvent& key);

    QPaintEngine* paintEngine() const override { return nullptr; }
    // Text input is enabled while the device's is; the candidate window opens at the view.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool mouseAllowed() const;
    QPointF localPoint01(const QPointF& local) const;
    void sendMouse(int type, int button, const QPointF& local, Qt::KeyboardModifiers modifiers);
    void reportFrame();
    bool textInputActive() const;
    // Takes the focus when a title is being edited (after a press or double-click started it).
    void keepKeysWhileEditing();
    void handleDragStart(int32_t lineType, uint32_t lineColor);
    void handleDragMove(const QPointF& point);
    void handleDragExit();
    void handleDragEnd();

    EglGLDevice* device_ = nullptr;  // not owned
    bool tracking_ = true;
    bool simulating_ = false;
    bool monitorInstalled_ = false;
    bool windowGiven_ = false;
    QPointF dragLastPoint_{-1.0, -1.0};
    int shape_ = 7;
    int cursorChanges_ = 0;
    std::function<uint32_t()> lineColor_;
};
