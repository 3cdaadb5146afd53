#pragma once
// Advanced tooltips: a dark rounded bubble with a pointer towards its control, holding a bold
// centred title, a wrapped description and optionally a link. One shared controller owns the one
// tooltip window; it places the bubble beside the control within the screen and hides it when the
// pointer has left both the control and the bubble, on a periodic check, or when the application
// or a window changes state.

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <QWidget>
#include <memory>
#include <vector>

#include "controls/TooltipGeometry.h"

// The tooltip window and its content: builds the text blocks, draws the bubble, opens the link.
class JTooltipView : public QWidget {
    Q_OBJECT
public:
    struct Block {
        QString text;
        QFont font;
        QSizeF size;
        QUrl url;  // the link only
    };

    JTooltipView();
    QVariantMap tipsContent() const { return tipsContent_; }
    void setTipsContent(const QVariantMap& record) { tipsContent_ = record; }
    void buildTips();
    const std::vector<Block>& builtTips() const { return builtTips_; }
    QSizeF bestStrSize() const { return bestStrSize_; }
    // The body, in the view's coordinates with the origin at the bottom left.
    QRectF bestDisplayRect() const { return bestDisplayRect_; }
    void updateBestDisplayFrame();
    TooltipPointer pointer() const { return pointer_; }
    double pointerPos() const { return pointerPos_; }
    void setPointer(TooltipPointer pointer, double pos);
    bool mouseEntered() const { return mouseEntered_; }
    // Where each block is drawn, top-left origin (the title centred, the others at body x + 10), and
    // where a click finds it (every block at body x + 10).
    std::vector<QRectF> blockRects(bool forClick) const;

Q_SIGNALS:
    // The pointer left the view.
    void mouseExited();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QVariantMap tipsContent_;
    std::vector<Block> builtTips_;
    QSizeF bestStrSize_;
    QRectF bestDisplayRect_;
    TooltipPointer pointer_ = TooltipPointer::Left;
    double pointerPos_ = 0;
    bool mouseEntered_ = false;
};

class JTooltipController : public QObject {
    Q_OBJECT
public:
    static JTooltipController& Instance();
    ~JTooltipController() override;

    // `anchor` in screen coordinates. With a responder the bubble belongs to the responder's window.
    void showTips(const QVariantMap& record, const QRectF& anchor, QWidget* responder = nullptr);
    void hiddenTips();
    void mouseInControlView(bool inside) { mouseInControlView_ = inside; }
    bool mouseInControl() const { return mouseInControlView_; }
    // From now on `window` losing activation hides the tooltip.
    void registeHiddenForWindowNotKey(QWidget* window);
    void tipsOwnerLostFocus();
    JTooltipView* GetTooltipsView() const { return view_.get(); }
    TooltipPlacement CalculatorTooltipWindowFrame(const QRectF& anchor, const QRectF& screen) const;
    QTimer* autoHiddenTimer() const { return autoHiddenTimer_.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    JTooltipController();
    void onViewExited();

    std::unique_ptr<JTooltipView> view_;  // the tooltip window
    std::unique_ptr<QTimer> autoHiddenTimer_;
    bool mouseInControlView_ = false;
};

// Gives `control` the advanced tooltip of its objectName (which begins with "##"): entering it hides
// a tooltip left from elsewhere, its tooltip request shows the record when one exists and the
// application allows advanced tooltips (otherwise no tooltip at all), leaving it tells the controller.
void InstallAdvancedTooltip(QWidget* control);
// Whether the identifier names an advanced tooltip.
bool IsAdvancedTooltipIdentifier(const QString& identifier);
// The handling above for one event of a control; true when the event was the tooltip request.
bool HandleAdvancedTooltipEvent(QWidget* control, QEvent* event);
