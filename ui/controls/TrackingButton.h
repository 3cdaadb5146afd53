#pragma once
// The base of the kit's buttons: turns pointer entry and exit (when the subclass asks for
// tracking), press and release into hooks, draws through a before hook, the button's own drawing
// and an after hook, styles its title (colour, font, alignment with a 5 pt indent when left
// aligned), and shows the advanced tooltip of an objectName that begins with "##".

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <optional>

class TrackingButton : public QAbstractButton {
    Q_OBJECT
public:
    // Tracking options: 0 none; 385 entry and exit, always; 65 entry and exit while the application
    // is active.
    static constexpr unsigned kTrackAlways = 385;
    static constexpr unsigned kTrackActiveApp = 65;

    explicit TrackingButton(QWidget* parent = nullptr);

    // Title styling: a colour or font left out keeps the title's own.
    void setupTitle(const QString& title, const std::optional<QColor>& colour);
    void setupAttributedTitle(const QString& title, const std::optional<QFont>& font,
                              const std::optional<QColor>& colour);
    Qt::Alignment alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment alignment) { alignment_ = alignment; }
    std::optional<QColor> titleColor() const { return titleColor_; }
    double titleIndent() const { return titleIndent_; }
    Qt::Alignment titleAlignment() const { return titleAlignment_; }
    bool isBordered() const { return bordered_; }
    void setBordered(bool bordered) { bordered_ = bordered; }

protected:
    virtual unsigned trackingOptions() const { return 0; }
    virtual bool callSupperDrawRect() const { return true; }
    virtual void handleBeforeDrawRect(QPainter&, const QRect&) {}
    virtual void handleAfterDrawRect(QPainter&, const QRect&) {}
    virtual void handleMouseDown() {}
    virtual void handleMouseUp() {}
    virtual void handleMouseEnter(QEvent* event);
    virtual void handleMouseExit(QEvent* event);
    // The button's own drawing: bezel when bordered, icon, then the styled title (right of
    // `titleLeft` when given: room kept for a picture drawn before).
    void drawButton(QPainter& painter, int titleLeft = 0);

    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Alignment alignment_ = Qt::AlignHCenter;
    Qt::Alignment titleAlignment_ = Qt::AlignHCenter;
    double titleIndent_ = 0;
    std::optional<QColor> titleColor_;
    bool bordered_ = false;
    bool pressing_ = false;
};

// The three per-button flags every button carries (dynamic properties, false when unset).
bool ButtonFlag(const QAbstractButton* button, const char* name);  // "touch", "allowTouch", "imageButton"
void SetButtonFlag(QAbstractButton* button, const char* name, bool value);
