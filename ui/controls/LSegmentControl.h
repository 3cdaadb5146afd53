#pragma once
// A row of equal segments, each an icon button with a title, with a thin bar (the indicator) that
// slides under the chosen one. A choice is reported through selectBlock. Narrower than 300 the row
// becomes one "More" button with a menu of the four library sections. The buttons and indicator
// are rebuilt from the properties at every resize.

#include <QColor>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class LIconButton;
class QLabel;
#include <QMenu>
#include <QPropertyAnimation>

// The row's arithmetic: usable width, segment width, where the row starts, a segment's rectangle and
// the button inside it for a title of a given width.
struct SegmentGeometry {
    double viewWidth = 0;
    double viewHeight = 0;
    double labelWidth = 0;
    int alignPosition = 1;
    double boundsWidth = 0;
    int count = 0;

    static SegmentGeometry For(double width, double height, int count, int alignPosition);
    double originOffset() const;
    QRectF segment(int index) const;
    QRectF buttonFrame(int index, double titleWidth) const;
};

class LSegmentControl : public QWidget {
    Q_OBJECT
public:
    explicit LSegmentControl(QWidget* parent = nullptr);

    QStringList titles() const { return titles_; }
    void setTitles(const QStringList& titles);
    void setIcons(const QList<QPixmap>& icons);
    void setHighlightiCons(const QList<QPixmap>& icons);
    void setDownIcons(const QList<QPixmap>& icons) { downIcons_ = icons; }
    void setDisIcons(const QList<QPixmap>& icons) { disIcons_ = icons; }
    void setTitleFont(const QFont& font);
    void setTitleHighlightedFont(const QFont& font);
    void setTitleColor(const QColor& c) { titleColor_ = c; }
    void setTitleHighlightedColor(const QColor& c) { titleHighlightedColor_ = c; }
    void setBackgroundColor(const QColor& c) { backgroundColor_ = c; }
    QColor backgroundColor() const { return backgroundColor_.value_or(QColor()); }
    QColor backgroundHighlightedColor() const { return backgroundHighlightedColor_.value_or(QColor()); }
    void setDisplayBottomSeperateLine(bool on) { displayBottomSeperateLine_ = on; }

    int selectedIndex() const { return selectedIndex_; }
    double animationDuration() const { return animationDuration_; }
    const SegmentGeometry& geometryNow() const { return geometry_; }
    double viewWidth() const { return geometry_.viewWidth; }
    double labelWidth() const { return geometry_.labelWidth; }
    double originOffset() const { return geometry_.originOffset(); }
    QRectF calculateCurrentRectWithIndex(int index) const { return geometry_.segment(index); }
    const std::vector<LIconButton*>& buttons() const { return buttons_; }
    QWidget* highlightedView() const { return highlightedView_; }
    QWidget* highlightedColorView() const { return highlightedColorView_; }
    QPropertyAnimation* indicatorAnimation() const { return animation_; }
    QMenu* lastMenu() const { return menu_; }
    bool isNarrow() const { return width() < 300; }

    std::function<void(int index, const QString& title)> selectBlock;
    std::function<void(const QRect& frame)> frameChangeBlock;

    void initialButtons();
    void arrangeSubviews() { animate_ = true; }
    void reload() { animate_ = true; }
    void buttonAction(LIconButton* button);
    void singleSegmentItemAction(int tag);
    void selecteButton(LIconButton* button);
    // Shows `index` as chosen without reporting it or opening the menu; an index outside the
    // buttons is ignored.
    void setSelectedIndexSilently(int index);
    // (widest title in the 11 pt system font + 8) x number of titles.
    double minControlWidth() const;

protected:
    virtual void customData();
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    QStringList titles_;
    QList<QPixmap> icons_, highlightIcons_, downIcons_, disIcons_;
    std::optional<QColor> titleColor_, titleHighlightedColor_, backgroundColor_, backgroundHighlightedColor_;
    std::optional<QFont> titleFont_, titleHighlightedFont_;
    double animationDuration_ = 3.0;
    SegmentGeometry geometry_;

private:
    void removeAllSubviews();
    void createTopLabels();
    void createTopButtons();
    void moveIndicator(bool animated);

    int selectedIndex_ = 0;
    bool animate_ = false;
    bool displayBottomSeperateLine_ = false;
    std::vector<LIconButton*> buttons_;       // owned by the control (children)
    QWidget* highlightedView_ = nullptr;      // owned by the control
    QWidget* highlightedColorView_ = nullptr;  // owned by highlightedView_
    QWidget* highlightedTopView_ = nullptr;   // owned by highlightedView_
    QPointer<QPropertyAnimation> animation_;
    QPointer<QMenu> menu_;
    int currentTap_ = 0;
};

// The news room's control: five categories with unread-count badges, always centred.
class VEADSegmentControl : public LSegmentControl {
    Q_OBJECT
public:
    using LSegmentControl::LSegmentControl;
    void setBubble(qint64 count, const std::optional<QColor>& colour, int index);

protected:
    void customData() override;
};

// A named image from the program's resources (":/images/<name>.png"); null when absent.
QPixmap NamedImage(const QString& name);
