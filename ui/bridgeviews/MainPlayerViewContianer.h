#pragma once
// The main preview's container: the picture framed by four rulers that start reference-line drags,
// the layer-order context menu, and full-screen mode with its floating control bar. In full screen
// the container becomes a temporary top-level window over the whole screen and goes back to its
// place (its layout or splitter slot, or its geometry) on exit.

#include <QPointer>
#include <QRect>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "bridgeviews/DNQTControlBar.h"
#include "bridgeviews/DragEmitorView.h"
#include "bridgeviews/MediaPlayerViewContianer.h"

class QAction;
class QMenu;

class MainPlayerViewContianer : public MediaPlayerViewContianer, public DNQTControlBarDelegate {
public:
    // Shows the layer-order menu and returns the chosen action or null (QMenu::exec at the pointer
    // in the program; tests script the choice).
    using OrderMenuChooser = std::function<QAction*(QMenu& menu)>;

    explicit MainPlayerViewContianer(QWidget* parent = nullptr);
    ~MainPlayerViewContianer() override;

    // The rulers' thickness: 0 in full screen or with the rulers hidden, else 22.
    double margin() const;
    // Makes the rulers that do not exist yet.
    void buildDragEmitView();
    void onHoldViewFrameChanged(QWidget* view, const QRectF& frame) override;
    // Hides or shows the rulers; the picture gets the room they leave.
    void setRulerHidden(bool hidden);
    void setDrageEnable(bool on);
    void setLineColor(uint32_t color);
    // The project's picture size: the width on the top and bottom rulers, the height on the others.
    void setResolution(int width, int height);
    void updateRulerUnitInfo();

    // The layer-order menu for `flags` (1 bring to front, 2 bring forward, 4 send backward, 8 send to
    // back: the enabled items): 0 to 3 for the item chosen, -1 for none or for flags 0 (no menu).
    int showOrderMenu(int flags);
    void contextOrderMenuClicked(const QAction* item);
    void setOrderMenuChooser(OrderMenuChooser chooser) { chooser_ = std::move(chooser); }
    // Rebuilds the held preview's pointer tracking.
    void forceUpdateTrackingArea();
    void onRulerDragStartAction(DragEmitorView* ruler);

    // Full screen.
    void enterFullScreen();
    void exitFullScreen();
    void autoFullScreenState();  // toggles
    void setFullScreenExit();    // leaves when in full screen
    void manageFullScreenState(bool entering);
    bool isFullScreen() const { return fullScreen_; }
    MainPlayerViewContianer* who() { return this; }
    bool isFullScreenPlayed() const { return playingFlag_; }
    // The time range, position (ms) and frame rate for the bar: passed on while it exists, kept for
    // the next one otherwise.
    void setFullScreenMax(double max, double min, double value, double frameRate);
    // The play state for the bar's play/pause control (1 while not playing, 0 while playing); a
    // playback started in full screen is remembered (isFullScreenPlayed).
    void setFullScreenState(bool playing);

    // DNQTControlBarDelegate: the control bar's relays to the player.
    void controlBarExitFullScreenClicked(DNQTControlBar* bar) override;
    void controlBarPlayStateDidChanged(DNQTControlBar* bar, int state) override;
    void controlBarPositionDidChanged(DNQTControlBar* bar, double position, bool moreComing) override;
    void controlBarPlayItemDidChanged(DNQTControlBar* bar, int item) override;

    bool isPlaying() const { return isPlaying_; }
    double minValue() const { return minValue_; }
    double maxValue() const { return maxValue_; }
    double currValue() const { return currValue_; }
    double framerate() const { return framerate_; }
    int menuValue() const { return menuValue_; }
    DragEmitorView* left() const { return left_; }
    DragEmitorView* right() const { return right_; }
    DragEmitorView* top() const { return top_; }
    DragEmitorView* bottom() const { return bottom_; }
    // The bar while in full screen (from just after entering), else null.
    DNQTControlBar* controlBar() const { return controlBar_.get(); }
    bool rulerHiddenBeforeEnterFS() const { return rulerHiddenBeforeEnterFS_; }
    void setRulerHiddenBeforeEnterFS(bool hidden) { rulerHiddenBeforeEnterFS_ = hidden; }
    bool playingFlag() const { return playingFlag_; }
    void setPlayingFlag(bool on) { playingFlag_ = on; }

protected:
    void drawRectHandle(QPainter& painter, const QRect& rect) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // After a click (count 1 or 2) at `point` has been reported.
    void afterClick(const QPointF& point, int count);
    void setMarginsAll(double value);
    void becomeTopLevel();
    void returnToPlace();
    void createControlBar();
    void dropControlBar();

    bool isPlaying_ = false;
    double minValue_ = 0.0;
    double maxValue_ = 0.0;
    double currValue_ = 0.0;
    double framerate_ = 0.0;
    int menuValue_ = -1;
    bool rulerHiddenBeforeEnterFS_ = false;
    bool playingFlag_ = false;
    // The rulers are children of the container.
    DragEmitorView* left_ = nullptr;
    DragEmitorView* right_ = nullptr;
    DragEmitorView* top_ = nullptr;
    DragEmitorView* bottom_ = nullptr;
    OrderMenuChooser chooser_;
    std::recursive_mutex lock_;  // the full-screen setters against the bar's creation
    bool fullScreen_ = false;
    // Where the container goes back to after full screen.
    QPointer<QWidget> homeParent_;
    QPointer<QWidget> placeholder_;  // holds the container's slot in its parent's layout or splitter
    QRect homeGeometry_;
    Qt::WindowFlags homeFlags_;
    Qt::FocusPolicy homeFocus_ = Qt::NoFocus;
    bool homeVisible_ = false;
    // A window of its own while in full screen, else null.
    std::unique_ptr<DNQTControlBar> controlBar_;
    std::unique_ptr<DNQTControlBar> retiredBar_;  // taken down, deleted after the current call
};
