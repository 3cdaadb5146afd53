/*
 * Shows one news item in a cell whose children are placed by hand rather than by a layout, so a
 * resize has to move what hangs on the right edge. Setting an item writes the texts, the dot and
 * the star, then rebuilds the tags. The tags are kept in no member: they are child labels found
 * again through a dynamic property that holds their number. A click on the star goes to the store,
 * then the star is read back from the item, and the favourite block runs last.
 */
#include "shell/VEADItemCellView.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>

#include <algorithm>

#include "controls/ColorView.h"
#include "controls/TransScroller.h"
#include "util/Localize.h"

namespace {

// Marks a child label as a tag and holds its number. On a label without it property() gives an
// invalid QVariant, whose toInt() is 0, so the title, date and arrow labels stay below kFirstTag.
constexpr const char* kTagProperty = "tag";

QPixmap Star(bool filled) {
    QPixmap image(18, 18);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath star;
    // Ten points 36 degrees apart, alternately 8 and 3.6 from the centre (9, 9.5), starting
    // straight up: i = 0 gives (9, 1.5), i = 1 about (11.1, 6.6).
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? 8.0 : 3.6;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF p(9 + radius * std::cos(angle), 9.5 + radius * std::sin(angle));
        // The first point must be a moveTo(): a path begun with lineTo() would draw a line from
        // (0, 0).
        i == 0 ? star.moveTo(p) : star.lineTo(p);
    }
    star.closeSubpath();
    painter.setPen(QPen(QColor(0xF0, 0xA0, 0x39), 1.2));
    painter.setBrush(filled ? QBrush(QColor(0xF0, 0xA0, 0x39)) : QBrush(Qt::NoBrush));
    painter.drawPath(star);
    return image;
}

QPixmap VEADItemCellViewArrow() {
    QPixmap image(10, 16);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(0xE6, 0xE6, 0xE6), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(2, 2), QPointF(8, 8));
    painter.drawLine(QPointF(8, 8), QPointF(2, 14));
    return image;
}

// Labels inside a list's viewport draw with the Text role, elsewhere with WindowText: both are set.
void VEADItemCellViewSetTextColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    label->setPalette(palette);
}

}  // namespace

QVariant NewsHtmlDocument::loadResource(int, const QUrl&) {
    // Counts requests, not distinct names. The base implementation, which can read local files, is
    // not called; an invalid QVariant leaves the resource empty.
    ++refused_;
    return QVariant();
}

VEADItemCellView::VEADItemCellView(NewsFavoriteStore* store, QWidget* parent)
    : QWidget(parent),
      store_(store),
      titleLabel_(new QLabel(this)),
      dateLabel_(new QLabel(this)),
      dotView_(new ColorView(this)),
      favButton_(new QPushButton(this)),
      goRightIcon_(new QLabel(this)) {
    setObjectName(QStringLiteral("listItem"));
    // Comes before the children are placed, as the dot and the arrow take their x from width():
    // 312 and 290 in a cell 320 wide.
    resize(320, kCellHeight);
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    titleLabel_->setTextFormat(Qt::PlainText);
    QFont title = QApplication::font();
    title.setPixelSize(14);
    title.setBold(true);
    titleLabel_->setFont(title);
    titleLabel_->setGeometry(16, 12, 250, 22);
    VEADItemCellViewSetTextColour(titleLabel_, QColor(0x80, 0x80, 0x80));
    dateLabel_->setObjectName(QStringLiteral("dateLabel"));
    dateLabel_->setTextFormat(Qt::PlainText);
    QFont second = QApplication::font();
    second.setPixelSize(12);
    dateLabel_->setFont(second);
    dateLabel_->setGeometry(16, 38, 250, 20);
    VEADItemCellViewSetTextColour(dateLabel_, QColor(0x80, 0x80, 0x80));
    dotView_->setObjectName(QStringLiteral("dotView"));
    dotView_->setBackgroundColor(QColor(0xE0, 0x47, 0x3C));
    dotView_->setGeometry(width() - 8, 8, 8, 8);
    dotView_->hide();
    favButton_->setObjectName(QStringLiteral("favButton"));
    favButton_->setCheckable(true);
    favButton_->setFlat(true);
    QIcon stars;
    // The Off and On states follow the button's checked state, so setChecked() alone switches
    // between the outlined and the filled star.
    stars.addPixmap(Star(false), QIcon::Normal, QIcon::Off);
    stars.addPixmap(Star(true), QIcon::Normal, QIcon::On);
    favButton_->setIcon(stars);
    favButton_->setIconSize(QSize(18, 18));
    favButton_->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    favButton_->setGeometry(16, 64, 22, 22);
    favButton_->setAccessibleName(QStringLiteral("Favorite"));
    connect(favButton_, &QPushButton::clicked, this, [this] { cellPreferedAction(); });
    goRightIcon_->setObjectName(QStringLiteral("goRightIcon"));
    goRightIcon_->setPixmap(VEADItemCellViewArrow());
    goRightIcon_->setGeometry(width() - 30, 39, 10, 16);
    goRightIcon_->hide();
}

// The match is exact and case-sensitive. The text returned is the untranslated key; layoutTags()
// localizes it.
std::optional<VEADItemCellView::CategoryTag> VEADItemCellView::TagForCategory(const QString& category) {
    if (category == QStringLiteral("news")) {
        return CategoryTag{QStringLiteral("Upgrade"), QColor(0x25, 0x9E, 0x43)};
    }
    if (category == QStringLiteral("ads")) {
        return CategoryTag{QStringLiteral("Event"), QColor(0xF0, 0xA0, 0x39)};
    }
    return std::nullopt;
}

void VEADItemCellView::setupCellViewWithItem(const LAdvertismentPtr& item) {
    if (item && item == ad_) {
        // setChecked() does not emit clicked(), so showing an item never runs the favourite
        // action. The headline and subheading are left as they are in this branch.
        favButton_->setChecked(item->isFavorite);
        dotView_->setVisible(item->isUnread);
    } else {
        ad_ = item;
        titleLabel_->clear();
        dateLabel_->clear();
        // A null item comes through this branch too and empties the cell: no texts, no dot, an
        // unchecked star and, in layoutTags(), no tags.
        dotView_->setVisible(item && item->isUnread);
        favButton_->setChecked(item && item->isFavorite);
        placeDot();
        if (item) {
            titleLabel_->setText(item->adHeadline);
            dateLabel_->setText(item->adSubheadline);
        }
    }
    layoutTags();
}

void VEADItemCellView::placeDot() { dotView_->move(width() - dotView_->width(), dotView_->y()); }

QList<QLabel*> VEADItemCellView::tagLabels() const {
    QList<QLabel*> tags;
    // The title, date and arrow are direct QLabel children as well; the property check below sorts
    // them out.
    for (QLabel* label : findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (label->property(kTagProperty).toInt() >= kFirstTag) {
            tags.push_back(label);
        }
    }
    // placeTags() relies on this order: the lowest number goes furthest right, whatever the order
    // of the children.
    std::sort(tags.begin(), tags.end(), [](QLabel* a, QLabel* b) {
        return a->property(kTagProperty).toInt() < b->property(kTagProperty).toInt();
    });
    return tags;
}

void VEADItemCellView::removeTags() {
    for (QLabel* tag : tagLabels()) {
        // Deleted at once, not with deleteLater(): a label still waiting for deletion would be
        // found by tagLabels() and laid out along with the new ones. The loop runs over a separate
        // list, so removing children does not disturb it.
        delete tag;
    }
}

void VEADItemCellView::layoutTags() {
    // A cell set up again for its item gets its tags anew, not a second set over the first.
    removeTags();
    if (!ad_) {
        return;
    }
    int added = 0;
    // Walks backwards because placing starts at the right edge: for "news", "ads" the "ads" tag
    // gets 9000 and sits rightmost, "news" gets 9001 to its left, so the tags read in the item's
    // order. A category listed twice gets two tags.
    for (auto it = ad_->cate.crbegin(); it != ad_->cate.crend(); ++it) {
        const std::optional<CategoryTag> tag = TagForCategory(*it);
        if (!tag) {
            continue;
        }
        QLabel* label = createTagLabelForTitle(LocalizedString(tag->text));
        label->setParent(this);
        label->setAutoFillBackground(true);
        // Inside a list's viewport a label would fill with the Base role.
        label->setBackgroundRole(QPalette::Window);
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, tag->colour);
        label->setPalette(palette);
        // Only categories with a tag advance the number, so a skipped one leaves no gap.
        label->setProperty(kTagProperty, kFirstTag + added);
        // setParent() hides a widget, and a child added to a visible parent stays hidden until
        // shown.
        label->show();
        ++added;
    }
    placeTags();
}

void VEADItemCellView::placeTags() {
    // From the right edge (less a small scroller's width) leftwards, 3 apart; 70 from the top of a
    // row of the usual height, keeping the distance to the bottom in a taller or shorter cell.
    double right = width() - ScrollerGeometry::ScrollerWidth(false);
    // A cell 94 high gives 70, one 110 high gives 86: 24 remain below the tag's top either way.
    const int top = kTagTop + (height() - kCellHeight);
    for (QLabel* tag : tagLabels()) {
        const int w = tag->width();
        tag->setGeometry(static_cast<int>(right) - w, top, w, tag->height());
        // With right at 300 and tags 50 and 40 wide, the first lands at x 250, right becomes 247
        // and the second lands at 207.
        right = tag->x() - kTagGap;
    }
}

// The title, date and star hang on the left edge and keep their places.
void VEADItemCellView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeTags();
    placeDot();
    goRightIcon_->move(width() - 30, goRightIcon_->y());
}

// The item itself stays in ad_. Setting the cell up with that same item afterwards still brings
// the tags back, but the favourite block has to be set again.
void VEADItemCellView::prepareForReuse() {
    removeTags();
    favoriteChangeBlock_ = nullptr;
}

// The label is returned without a parent, so the caller owns it; layoutTags() hands it to the
// cell.
QLabel* VEADItemCellView::createTagLabelForTitle(const std::optional<QString>& title) {
    if (!title) {
        return nullptr;
    }
    auto* label = new QLabel();
    label->setGeometry(0, 0, 0, 0);
    label->setTextFormat(Qt::PlainText);
    label->setText(*title);
    QFont font = QApplication::font();
    font.setPixelSize(11);
    label->setFont(font);
    VEADItemCellViewSetTextColour(label, Qt::white);
    label->setFrameShape(QFrame::NoFrame);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    // Must follow the text and the font, which it measures; placeTags() uses the resulting width
    // and height.
    label->adjustSize();
    return label;
}

void VEADItemCellView::cellPreferedAction() {
    if (parentWidget() == nullptr || !ad_) {
        // The click has already flipped the checkable button, so the star is put back to the
        // item's mark, or to unchecked without an item.
        favButton_->setChecked(ad_ && ad_->isFavorite);
        return;
    }
    const LAdvertismentPtr item = ad_;  // the block may set the cell up for another item
    if (store_ != nullptr) {
        store_->markItemAsFavorite(*item);
    }
    // The item decides, not the click: without a store an unmarked item's star, checked by the
    // click, goes back to unchecked. The block below is called in that case too.
    favButton_->setChecked(item->isFavorite);
    if (favoriteChangeBlock_) {
        // Runs a copy, since the block may call prepareForReuse() or set another block, which
        // would destroy the function while it is running.
        const auto block = favoriteChangeBlock_;
        block(item);
    }
}

QString VEADItemCellView::dateStringFromDate(const QDate& date) {
    const QLocale locale;
    // The locale's short pattern with the month's name and a four-digit year.
    QString pattern = locale.dateFormat(QLocale::ShortFormat);
    static const QRegularExpression months(QStringLiteral("M+"));
    static const QRegularExpression years(QStringLiteral("y+"));
    // A whole run is replaced at once, so the length of the locale's own run does not matter:
    // "M/d/yy" becomes "MMM/d/yyyy", and 5 March 2024 reads "Mar/5/2024" in English.
    pattern.replace(months, QStringLiteral("MMM"));
    pattern.replace(years, QStringLiteral("yyyy"));
    return locale.toString(date, pattern);
}

std::unique_ptr<NewsHtmlDocument> VEADItemCellView::attributeStringFromHTML(const std::optional<QString>& html) {
    if (!html) {
        return nullptr;
    }
    auto document = std::make_unique<NewsHtmlDocument>();
    // UTF-8 text read as HTML.
    document->setHtml(QString::fromUtf8(html->toUtf8()));
    return document;
}
