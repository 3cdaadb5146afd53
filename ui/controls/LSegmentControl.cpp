/*
 * Shows a row of equal segments, each an LIconButton, with an indicator view that slides to the
 * chosen one. A resize rebuilds the row: the old child widgets go, customData fills in titles,
 * icons, colours and fonts, SegmentGeometry is computed from the size and the title count, and the
 * indicator and buttons are made anew. A click goes through buttonAction, which reports through
 * selectBlock or, in the narrow form, opens a menu, and then moves the indicator and marks the
 * button. VEADSegmentControl supplies its own customData with other titles and images.
 */
#include "controls/LSegmentControl.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <algorithm>

#include "controls/LIconButton.h"
#include "controls/NewsImages.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"

namespace {

QFont SystemFont11() {
    QFont f = QApplication::font();
    f.setPixelSize(11);
    return f;
}

QList<QPixmap> Named(const char* const* names, int count) {
    QList<QPixmap> out;
    for (int i = 0; i < count; ++i) {
        out << NamedImage(QString::fromLatin1(names[i]));
    }
    return out;
}

QStringList LibrarySections() {
    return {LocalizedString(QStringLiteral("Media Library")), LocalizedString(QStringLiteral("Transitions")),
            LocalizedString(QStringLiteral("Titles")), LocalizedString(QStringLiteral("Effects"))};
}

QList<QPixmap> NewsImages(const char* const* names, int count) {
    QList<QPixmap> out;
    for (int i = 0; i < count; ++i) {
        out << NewsImage(QString::fromLatin1(names[i]));
    }
    return out;
}

// An index past the end gives a null pixmap, which LIconButton skips when painting, so an icon
// list may be shorter than the title list. The index must not be negative.
QPixmap At(const QList<QPixmap>& images, int i) {
    return i < images.size() ? images[i] : QPixmap();
}

}  // namespace

// A name without a matching resource gives a null pixmap, not an error.
QPixmap NamedImage(const QString& name) {
    return QPixmap(QStringLiteral(":/images/") + name + QStringLiteral(".png"));
}

SegmentGeometry SegmentGeometry::For(double width, double height, int count, int alignPosition) {
    SegmentGeometry g;
    g.boundsWidth = width;
    g.viewWidth = std::min(width, 520.0);
    g.viewHeight = height;
    g.count = count;
    g.alignPosition = alignPosition;
    // A width of 600 with four segments gives a view of 520 and labels of 130; a width of 400
    // gives labels of 100. The test keeps a count of zero, which initialButtons passes at first,
    // from dividing by zero.
    g.labelWidth = count > 0 ? std::min(g.viewWidth / count, 130.0) : 0;
    return g;
}

double SegmentGeometry::originOffset() const {
    // With a width of 600 and four segments of 130 the spare width is 80, so the row starts at 0
    // for alignPosition 0, at 80 for 2 and at 40 otherwise.
    const double spare = boundsWidth - count * labelWidth;
    if (alignPosition == 0) {
        return 0;
    }
    return alignPosition == 2 ? spare : spare / 2;
}

QRectF SegmentGeometry::segment(int index) const {
    return QRectF(originOffset() + index * labelWidth, 0, labelWidth, viewHeight);
}

QRectF SegmentGeometry::buttonFrame(int index, double titleWidth) const {
    const QRectF s = segment(index);
    // In a segment of 130, a title of 60 needs 115 and gets a button 121 wide, centred 4.5 in from
    // the segment's left. A title of 80 would need 135, so the button takes the whole segment.
    if (s.width() < titleWidth + 55) {
        return s;
    }
    const double w = titleWidth + 61;
    return QRectF(s.x() + (s.width() - w) / 2, s.y(), w, s.height());
}

LSegmentControl::LSegmentControl(QWidget* parent) : QWidget(parent) {}

void LSegmentControl::setTitles(const QStringList& titles) {
    titles_ = titles;
    arrangeSubviews();
}
void LSegmentControl::setIcons(const QList<QPixmap>& icons) {
    icons_ = icons;
    arrangeSubviews();
}
void LSegmentControl::setHighlightiCons(const QList<QPixmap>& icons) {
    highlightIcons_ = icons;
    arrangeSubviews();
}
void LSegmentControl::setTitleFont(const QFont& font) {
    titleFont_ = font;
    arrangeSubviews();
}
void LSegmentControl::setTitleHighlightedFont(const QFont& font) {
    titleHighlightedFont_ = font;
    arrangeSubviews();
}

void LSegmentControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The block runs before the rebuild, so titles or icons it sets are already there when
    // customData looks at them.
    if (frameChangeBlock) {
        frameChangeBlock(geometry());
    }
    initialButtons();
    arrangeSubviews();
}

void LSegmentControl::customData() {
    static const char* const kNor[] = {"VEResourceMediaNor", "VEResourceTransitionNor", "VEResourceTitleNor",
                                       "VEResourceEffectNor"};
    static const char* const kOn[] = {"VEResourceMediaOn", "VEResourceTransitionOn", "VEResourceTitleOn",
                                      "VEResourceEffectOn"};
    static const char* const kDown[] = {"VEResourceMediaDown", "VEResourceTransitionDown", "VEResourceTitleDown",
                                        "VEResourceEffectDown"};
    static const char* const kDis[] = {"VEResourceMediaDis", "VEResourceTransitionDis", "VEResourceTitleDis",
                                       "VEResourceEffectDis"};
    // This runs on every rebuild, and the row may have changed between narrow and wide since the
    // last one. The list sizes show which form the present titles and icons belong to.
    const bool narrow = isNarrow();
    if (narrow) {
        geometry_.alignPosition = 0;
        if (titles_.size() != 1) {
            titles_ = QStringList{LocalizedString(QStringLiteral("More"))};
        }
        const auto one = [](QList<QPixmap>& images, const char* name) {
            if (images.size() != 1) {
                images = QList<QPixmap>{NamedImage(QString::fromLatin1(name))};
            }
        };
        one(icons_, "VEResourceMoreNor");
        one(highlightIcons_, "VEResourceMoreOn");
        one(downIcons_, "VEResourceMoreDown");
        one(disIcons_, "VEResourceMoreDown");
    } else {
        geometry_.alignPosition = 1;
        // Fewer than two titles means that none were set or that the single entry of the narrow
        // form is left over. Both cases get the four library sections, while a longer list is
        // kept.
        if (titles_.size() < 2) {
            titles_ = LibrarySections();
        }
        const auto four = [](QList<QPixmap>& images, const char* const* names) {
            if (images.size() < 2) {
                images = Named(names, 4);
            }
        };
        four(icons_, kNor);
        four(highlightIcons_, kOn);
        four(downIcons_, kDown);
        four(disIcons_, kDis);
    }
    if (!titleColor_) titleColor_ = NSColorFromHex(QStringLiteral("0x808080"));
    if (!titleHighlightedColor_) titleHighlightedColor_ = NSColorFromHex(QStringLiteral("0xebebeb"));
    if (!backgroundColor_) backgroundColor_ = NSColorFromHex(QStringLiteral("0x292929"));
    // Unlike the other colours this one is set again on each rebuild, because it depends on the
    // form: transparent hides the indicator's bar in the narrow one.
    backgroundHighlightedColor_ = narrow ? QColor(Qt::transparent) : QColor(Qt::red);
    if (!titleFont_) titleFont_ = SystemFont11();
    if (!titleHighlightedFont_) titleHighlightedFont_ = SystemFont11();
}

void LSegmentControl::removeAllSubviews() {
    // This pointer also tells whether a row exists: it is null before the first rebuild and after
    // a removal.
    if (highlightedColorView_ == nullptr) {
        return;
    }
    if (animation_ != nullptr) {
        animation_->stop();
    }
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Deletion waits for the event loop, so the old widgets are hidden at once to keep them
        // from showing together with the new row. The menu made in buttonAction is a direct child
        // as well and goes with them.
        child->hide();
        child->deleteLater();
    }
    buttons_.clear();
    highlightedView_ = highlightedColorView_ = highlightedTopView_ = nullptr;
}

void LSegmentControl::initialButtons() {
    // The number of segments is known only after customData has settled the titles, so the
    // geometry is computed twice. The second call passes on the alignPosition that customData
    // chose.
    geometry_ = SegmentGeometry::For(width(), height(), 0, 1);
    removeAllSubviews();
    customData();
    animationDuration_ = 0.25;
    geometry_ = SegmentGeometry::For(width(), height(), static_cast<int>(titles_.size()), geometry_.alignPosition);
    // The indicator must exist before the buttons, because createTopButtons ends by raising it
    // above them.
    createTopLabels();
    createTopButtons();
    // The chosen segment stays marked, with the indicator under it.
    if (selectedIndex_ >= 0 && selectedIndex_ < static_cast<int>(buttons_.size())) {
        selecteButton(buttons_[static_cast<std::size_t>(selectedIndex_)]);
        moveIndicator(false);
    } else if (!buttons_.empty()) {
        // In the narrow form there is one button while selectedIndex_ may still be 2. That button
        // is marked and the index is left as it is, so a later wide row shows the earlier choice
        // again.
        selecteButton(buttons_.front());
    }
    update();
}

void LSegmentControl::createTopLabels() {
    const SegmentGeometry& g = geometry_;
    const double w = std::min(g.labelWidth, 130.0);
    highlightedView_ = new QWidget(this);
    highlightedView_->setGeometry(QRectF(g.originOffset(), 0, w, g.viewHeight - 1).toRect());
    // A 1-point bar 2 points above the indicator's bottom.
    highlightedColorView_ = new QWidget(highlightedView_);
    highlightedColorView_->setGeometry(QRectF(0, g.viewHeight - 1 - 3, w, 1).toRect());
    highlightedColorView_->setAutoFillBackground(true);
    QPalette p = highlightedColorView_->palette();
    p.setColor(QPalette::Window, backgroundHighlightedColor());
    highlightedColorView_->setPalette(p);
    highlightedTopView_ = new QWidget(highlightedView_);
    // This inner view is as wide as the whole row but is clipped to the indicator, its parent, so
    // just the part over the chosen segment can show.
    highlightedTopView_->setGeometry(QRectF(0, 0, g.viewWidth, g.viewHeight).toRect());
    // The indicator lies above the buttons, so without these attributes it would take the clicks
    // meant for the segment under it.
    highlightedTopView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    highlightedView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // One (empty) label per segment keeps each title's place.
    for (int i = 0; i < g.count; ++i) {
        auto* label = new QLabel(highlightedTopView_);
        label->setFont(*titleHighlightedFont_);
        const QRectF s = g.segment(i);
        const double fitted = QFontMetricsF(*titleHighlightedFont_).height();
        // The place is relative to the row's start, where the parent lies for index 0. A line
        // height of 14 in a segment 40 high gives y (40 - 28) / 2 = 6.
        label->setGeometry(QRectF(s.x() - g.originOffset(), s.y() + (s.height() - 2 * fitted) / 2, s.width(), fitted)
                               .toRect());
    }
    highlightedView_->show();
}

void LSegmentControl::createTopButtons() {
    static const struct {
        const char* title;
        const char* identifier;
    } kTooltips[] = {{"Transitions", "##2013"}, {"Titles", "##2014"}, {"Effects", "##2015"}, {"Media Library", "##2022"}};
    for (int i = 0; i < static_cast<int>(titles_.size()); ++i) {
        const QFont& font = i == currentTap_ ? *titleHighlightedFont_ : *titleFont_;
        const double titleWidth = QFontMetricsF(font).horizontalAdvance(titles_[i]);
        const QRect frame = geometry_.buttonFrame(i, titleWidth).toRect();
        // The 1 before the parent selects the arrangement with the image above the title.
        auto* button = new LIconButton(frame, titles_[i], 11, At(icons_, i), At(highlightIcons_, i), At(downIcons_, i),
                                       At(disIcons_, i), 1, this);
        // The tag holds the index plus 1000, which buttonAction subtracts again: the third button
        // has 1002. Menu entries count from 2000.
        button->setProperty("tag", 1000 + i);
        for (const auto& t : kTooltips) {
            if (titles_[i] == QLatin1String(t.title)) {
                // The identifier has the "##" form of the advanced tooltips. A title that is not
                // in the table leaves the object name unset.
                button->setObjectName(QLatin1String(t.identifier));
            }
        }
        connect(button, &QAbstractButton::clicked, this, [this, button] { buttonAction(button); });
        button->show();
        buttons_.push_back(button);
    }
    highlightedView_->raise();
}

void LSegmentControl::moveIndicator(bool animated) {
    if (highlightedView_ == nullptr) {
        return;
    }
    const QPoint target = geometry_.segment(selectedIndex_).topLeft().toPoint();
    // The inner view goes back as far as the indicator goes forward, so its labels stay over their
    // segments: at index 2 with segments of 130 it moves to -260. It jumps there at once even when
    // the indicator slides.
    highlightedTopView_->move(-selectedIndex_ * static_cast<int>(geometry_.labelWidth), 0);
    if (animation_ != nullptr) {
        // Stopping an animation midway does not emit finished, so arrangeSubviews does not run for
        // the abandoned slide.
        animation_->stop();
    }
    if (!animated) {
        highlightedView_->move(target);
        return;
    }
    auto* a = new QPropertyAnimation(highlightedView_, "pos", highlightedView_);
    // The duration is kept in seconds, so 0.25 becomes 250 ms.
    a->setDuration(static_cast<int>(animationDuration_ * 1000));
    a->setEasingCurve(QEasingCurve::Linear);
    a->setStartValue(highlightedView_->pos());
    a->setEndValue(target);
    connect(a, &QPropertyAnimation::finished, this, &LSegmentControl::arrangeSubviews);
    animation_ = a;
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

void LSegmentControl::buttonAction(LIconButton* button) {
    const int tag = button->property("tag").toInt();
    currentTap_ = tag - 1000;
    if (selectBlock && tag < 1000 + titles_.size()) {
        // The narrow form has one button for all sections. The choice comes later through
        // singleSegmentItemAction, so selectedIndex_ does not change here.
        if (isNarrow()) {
            if (menu_ != nullptr) {
                menu_->deleteLater();
            }
            menu_ = new QMenu(this);
            const QStringList sections = LibrarySections();
            for (int i = 0; i < sections.size(); ++i) {
                QAction* item = menu_->addAction(sections[i]);
                item->setData(2000 + i);
                item->setCheckable(true);
                item->setChecked(i == selectedIndex_);
                connect(item, &QAction::triggered, this, [this, i] { singleSegmentItemAction(2000 + i); });
            }
            // popup returns at once, so the indicator and the button are updated while the menu is
            // still open.
            menu_->popup(button->mapToGlobal(QPoint(0, button->height())));
        } else {
            const int index = tag - 1000;
            // The block is called before selectedIndex_ changes, so code in it that reads the
            // index still sees the previous segment.
            selectBlock(index, titles_[index]);
            selectedIndex_ = index;
        }
    }
    moveIndicator(animate_);
    selecteButton(button);
}

void LSegmentControl::singleSegmentItemAction(int tag) {
    if (selectBlock) {
        selectBlock(tag - 2000, QString(QLatin1String("")));
    }
    // Tag 2002 stores index 2, counted in the order of LibrarySections. The next menu checks that
    // entry, and initialButtons marks that segment once the row is wide.
    selectedIndex_ = tag - 2000;
}

void LSegmentControl::selecteButton(LIconButton* button) {
    for (LIconButton* b : buttons_) {
        b->setSelected(false);
    }
    button->setSelected(true);
}

void LSegmentControl::setSelectedIndexSilently(int index) {
    // An index without a button is ignored, which covers calls before the first rebuild and, with
    // a single button, all values but 0. selectBlock is not called, so an owner can follow a
    // change made elsewhere without being called back.
    if (index < 0 || index >= static_cast<int>(buttons_.size())) {
        return;
    }
    selectedIndex_ = index;
    selecteButton(buttons_[static_cast<std::size_t>(index)]);
    moveIndicator(animate_);
}

double LSegmentControl::minControlWidth() const {
    if (titles_.isEmpty()) {
        return 0;
    }
    const QFontMetricsF metrics(SystemFont11());
    double widest = 0;
    for (const QString& t : titles_) {
        widest = std::max(widest, metrics.horizontalAdvance(t));
    }
    // Segments are equally wide, so the widest title counts for each of them: four titles with a
    // widest of 70 need (70 + 8) * 4 = 312. The measure uses the 11 pixel system font whatever
    // titleFont_ holds.
    return (widest + 8) * titles_.size();
}

void LSegmentControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), backgroundColor());
    const QRectF bottom(0, height() - 1, width(), 1);
    if (displayBottomSeperateLine_) {
        p.setPen(Qt::black);
        p.drawRect(bottom);
    }
    p.fillRect(bottom, NSColorFromHex(QStringLiteral("0x1f1f1f")));
}

void VEADSegmentControl::customData() {
    static const char* const kNor[] = {"VEADAllNewsNor", "VEADDiscountNor", "VEADUpgradeNor", "VEADTutorialNor",
                                       "VEADCollectionNor"};
    static const char* const kOn[] = {"VEADAllNewsOn", "VEADDiscountOn", "VEADUpgradeOn", "VEADTutorialOn",
                                      "VEADCollectionOn"};
    static const char* const kDown[] = {"VEADAllNewsDown", "VEADDiscountDown", "VEADUpgradeDown", "VEADTutorialDown",
                                        "VEADCollectionDown"};
    static const char* const kDis[] = {"VEADAllNewsDis", "VEADDiscountDis", "VEADUpgradeDis", "VEADTutorialDis",
                                       "VEADCollectionDis"};
    // There is no narrow form here: the row is centred at any width, and each value is filled in
    // just when it is unset, so the owner's choices survive a rebuild. Titles and the four icon
    // lists are matched by index, so a new entry needs the same place in all of them.
    geometry_.alignPosition = 1;
    if (titles_.isEmpty()) {
        titles_ = QStringList{LocalizedString(QStringLiteral("All Message")), LocalizedString(QStringLiteral("Event")),
                              LocalizedString(QStringLiteral("Upgrade")), LocalizedString(QStringLiteral("Tutorial")),
                              LocalizedString(QStringLiteral("Collection"))};
    }
    if (!titleColor_) titleColor_ = NSColorFromHex(QStringLiteral("0x808080"));
    if (!titleHighlightedColor_) titleHighlightedColor_ = NSColorFromHex(QStringLiteral("0xFFFFFF"));
    if (!backgroundColor_) backgroundColor_ = NSColorFromHex(QStringLiteral("0x2c2c2c"));
    if (!backgroundHighlightedColor_) backgroundHighlightedColor_ = NSColorFromHex(QStringLiteral("0xec2d29"));
    if (icons_.isEmpty()) icons_ = NewsImages(kNor, 5);
    if (highlightIcons_.isEmpty()) highlightIcons_ = NewsImages(kOn, 5);
    if (downIcons_.isEmpty()) downIcons_ = NewsImages(kDown, 5);
    if (disIcons_.isEmpty()) disIcons_ = NewsImages(kDis, 5);
    if (!titleFont_) titleFont_ = SystemFont11();
    if (!titleHighlightedFont_) titleHighlightedFont_ = SystemFont11();
}

void VEADSegmentControl::setBubble(qint64 count, const std::optional<QColor>& colour, int index) {
    // An index outside the row is ignored, also before the first rebuild. The count is held by the
    // button and not by the control, so it lasts as long as that button.
    if (index >= 0 && index < static_cast<int>(buttons().size())) {
        buttons()[static_cast<std::size_t>(index)]->updateBubble(count, colour);
    }
}
