/*
 * Builds the scope list out of the wrapper's scope entries and writes ticks back through the
 * items. A reload empties and resizes the box, then makes one section per entry, and each section
 * makes its rows or its canvas box. A click goes from the check box to the item's setState, after
 * which the widgets read the item again, so what they show comes from the model and not from the
 * click. Refreshing re-reads flags on existing widgets, while a change of wrapper rebuilds them.
 * Vertical positions are counted from the bottom edge and turned into Qt's downward y.
 */
#include "inspector/EffectScopeOpt.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "base/TimeText.h"
#include "inspector/EffectPropertyWrapper.h"
#include "inspector/InspectorModuleTable.h"
#include "timeline/TimelineTrackWrapper.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"
#include "util/NotificationCenter.h"

namespace {

constexpr int kBoxOffset = 15;
constexpr int kSectionGap = 16;
// Four rows of 22, the part of a long list that shows at once; it has to change together with
// kRowHeight.
constexpr int kScrollHeight = 88;

QLabel* MakeLabel(const QString& text, int pointSize, const char* colourHex, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSize(pointSize);
    label->setFont(font);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, NSColorFromHex(QString::fromLatin1(colourHex)));
    label->setPalette(palette);
    // Callers place the label by its height, so it must have its final size before it is returned.
    label->adjustSize();
    return label;
}

// Used both to recognise the canvas section and to label it, so the two cannot differ by language.
QString CanvasTitle() {
    return LocalizedString(QString::fromLatin1(EffectPropertyWrapper::kApplyToCanvas));
}

}  // namespace

// ---- one row ----

QString ScopeItemView::timeRangeText(double startMs, double endMs) {
    // Converting a NaN or infinite double to an integer is undefined, so those count as 0. The
    // cast drops the fraction: 1999.9 ms becomes 1999.
    const auto whole = [](double ms) { return static_cast<std::int64_t>(std::isfinite(ms) ? ms : 0.0); };
    return QStringLiteral("%1-%2").arg(QString::fromStdString(MsToTimeString(whole(startMs))),
                                       QString::fromStdString(MsToTimeString(whole(endMs))));
}

ScopeItemView::ScopeItemView(std::shared_ptr<EScopeNewItem> item, int width, QWidget* parent)
    : QWidget(parent), item_(std::move(item)) {
    QFont font = this->font();
    font.setPointSize(11);
    setFont(font);
    resize(width, kRowHeight);
    stateButton_ = new QCheckBox(this);
    stateButton_->setObjectName(QStringLiteral("tag%1").arg(kCheckTag));
    stateButton_->setProperty("fwTag", kCheckTag);
    stateButton_->setGeometry(10, kRowHeight - 4 - 14, 14, 14);
    // clicked fires for the user's action only, not for setChecked, so refresh() can set the box
    // without writing to the model again.
    connect(stateButton_, &QCheckBox::clicked, this, [this] { checkButtonAction(stateButton_); });
    timeText_ = item_ != nullptr ? timeRangeText(item_->scopeStart(), item_->scopeEnd()) : QString();
    setToolTip(item_ != nullptr ? item_->title() : QString());
    layoutTexts();
    refresh();
}

// The time text gets its full width first and the title takes what is left. In a row 300 wide with
// a time text of 80, the time starts at 210 and the title gets 210 - 34 = 176, from 29 to 205,
// leaving 5 free between them. In a very narrow row the title width stops at 0.
void ScopeItemView::layoutTexts() {
    const QFontMetrics metrics(font());
    const QSize time(metrics.horizontalAdvance(timeText_), metrics.height());
    const int timeX = width() - 10 - time.width();
    const int timeY = (kRowHeight - time.height()) / 2;
    timeRect_ = QRect(timeX, timeY, time.width(), time.height());
    const int titleWidth = std::max(0, timeX - 34);
    const QString title = item_ != nullptr ? item_->title() : QString();
    titleText_ = metrics.elidedText(title, Qt::ElideMiddle, titleWidth);
    titleRect_ = QRect(29, timeY, titleWidth, time.height());
}

void ScopeItemView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutTexts();
}

void ScopeItemView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(NSColorFromHex(QStringLiteral("0x999999")));
    painter.drawText(timeRect_, Qt::AlignRight | Qt::AlignVCenter, timeText_);
    painter.setPen(NSColorFromHex(QStringLiteral("0xB0B0B0")));
    painter.drawText(titleRect_, Qt::AlignLeft | Qt::AlignVCenter, titleText_);
}

void ScopeItemView::refresh() {
    if (item_ == nullptr) {
        return;
    }
    stateButton_->setChecked(item_->state());
    stateButton_->setEnabled(item_->enabled());
}

void ScopeItemView::checkButtonAction(QCheckBox* button) {
    if (item_ != nullptr && button != nullptr) {
        // Qt has already flipped the box when this runs, so its state is the wanted new value.
        item_->setState(button->isChecked());
    }
    // Reads the item back, because setState may have changed nothing, for example when the link
    // has gone; the box then returns to the real state.
    refresh();
}

// ---- one section ----

int ScopeSectionView::sectionHeight(int itemCount, bool canvas) {
    if (canvas) {
        return 40;
    }
    // A title strip of 33 plus the rows: three rows give 99, four give 121, and longer lists stay
    // at 121 because they scroll. The limit of four must match the one in the constructor, which
    // decides whether a scroll area is made.
    return itemCount >= 4 ? 121 : 22 * std::max(itemCount, 0) + 33;
}

ScopeSectionView::ScopeSectionView(const QString& title, int width,
                                   const std::vector<std::shared_ptr<EScopeNewItem>>& items, QWidget* parent)
    : RoundCornerView(parent), count_(static_cast<int>(items.size())) {
    // The canvas section is known by its single item and its title, so the canvas entry's key must
    // equal CanvasTitle() exactly.
    const bool canvas = count_ == 1 && title == CanvasTitle();
    const int height = sectionHeight(count_, canvas);
    resize(width, height);
    setCornerRadius(5);
    setBackgroundColor(NSColorFromHex(QStringLiteral("0x2B2B2B")));
    if (canvas) {
        sectionScope_ = items.front();
        canvasButton_ = new QCheckBox(this);
        canvasButton_->setObjectName(QStringLiteral("canvasButton"));
        // With a height of 40 this gives y = 13, which centres the 14-point box.
        canvasButton_->setGeometry(10, height - 13 - 14, 14, 14);
        canvasButton_->setChecked(sectionScope_->state());
        canvasButton_->setEnabled(sectionScope_->enabled());
        connect(canvasButton_, &QCheckBox::clicked, this, [this] { scopeCanvasButtonAction(canvasButton_); });
        label_ = MakeLabel(CanvasTitle(), 13, "0xB0B0B0", this);
        label_->move(29, height - 13 - label_->height());
        return;
    }
    QWidget* rowParent = this;
    if (count_ >= 4) {
        scrollView_ = new QScrollArea(this);
        scrollView_->setObjectName(QStringLiteral("scrollView"));
        scrollView_->setFrameShape(QFrame::NoFrame);
        scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scrollView_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scrollView_->setWidgetResizable(false);
        scrollView_->viewport()->setAutoFillBackground(false);
        // Made without a parent because setWidget below hands it to the scroll area, which then
        // deletes it and the rows in it.
        documentView_ = new QWidget();
        documentView_->resize(width, ScopeItemView::kRowHeight * count_);
        scrollView_->setWidget(documentView_);
        rowParent = documentView_;
    }
    for (const std::shared_ptr<EScopeNewItem>& item : items) {
        auto* row = new ScopeItemView(item, width, rowParent);
        itemViews_.push_back(row);
    }
    auto* line = new ColorView(this);
    line->setBackgroundColor(NSColorFromHex(QStringLiteral("0x1E1E1E")));
    separator_ = line;
    // The name is put in after the translation is looked up, so each language can place it freely.
    // With replace instead of arg, a track name containing "%1" stays as typed.
    label_ = MakeLabel(LocalizedString(QStringLiteral("Apply or Re-apply to Single Clips on %@"))
                           .replace(QStringLiteral("%@"), title),
                       13, "0xB0B0B0", this);
    // The children did not exist at the resize above, so they are placed here. layoutParts uses
    // the separator and label without a null check and must come after both are made.
    layoutParts();
    if (scrollView_ != nullptr) {
        scrollView_->verticalScrollBar()->setValue(0);  // the top of the list
    }
}

// The frames are measured from the section's bottom; Qt's y runs down.
void ScopeSectionView::layoutParts() {
    // The canvas section has no separator or rows, and its frames were set once in the
    // constructor.
    if (canvasButton_ != nullptr) {
        return;
    }
    const int W = width();
    const int H = height();
    const int rows = ScopeItemView::kRowHeight;
    if (scrollView_ != nullptr) {
        scrollView_->setGeometry(0, H - kScrollHeight, W, kScrollHeight);
        // The viewport, unlike the section, leaves out the room a vertical scroll bar takes, so
        // the right-aligned times are not hidden behind it.
        const int docWidth = std::max(0, scrollView_->viewport()->width());
        documentView_->resize(docWidth, rows * count_);
        // The first item gets the lowest row: of five, item 0 lies at y = 88 and item 4 at y = 0.
        // As items come latest start first, the earliest clip is on top.
        for (int i = 0; i < count_; ++i) {
            itemViews_[static_cast<size_t>(i)]->setGeometry(0, rows * count_ - rows * i - rows, docWidth,
                                                            rows);
        }
        separator_->setGeometry(10, H - 91 - 1, std::max(0, W - 20), 1);
        label_->move(10, H - 95 - label_->height());
        return;
    }
    // Same bottom-up order without scrolling: three rows in a height of 99 lie at 77, 55 and 33,
    // and the separator at 99 - 69 - 1 = 29.
    for (int i = 0; i < count_; ++i) {
        itemViews_[static_cast<size_t>(i)]->setGeometry(0, H - rows * i - rows, W, rows);
    }
    const int separatorY = count_ == 0 ? 25 : rows * count_ + 3;
    const int labelY = count_ == 0 ? 32 : rows * count_ + 10;
    separator_->setGeometry(10, H - separatorY - 1, std::max(0, W - 20), 1);
    label_->move(10, H - labelY - label_->height());
}

void ScopeSectionView::resizeEvent(QResizeEvent* event) {
    RoundCornerView::resizeEvent(event);
    layoutParts();
}

void ScopeSectionView::scopeCanvasButtonAction(QCheckBox* button) {
    if (sectionScope_ != nullptr && button != nullptr) {
        sectionScope_->setState(button->isChecked());
    }
    // As in a row, the box is set again from the switch in case the change was not taken.
    refresh();
}

void ScopeSectionView::refresh() {
    for (ScopeItemView* row : itemViews_) {
        row->refresh();
    }
    if (canvasButton_ != nullptr && sectionScope_ != nullptr) {
        canvasButton_->setChecked(sectionScope_->state());
        canvasButton_->setEnabled(sectionScope_->enabled());
    }
}

// ---- the module ----

EffectScopeOpt::EffectScopeOpt(QWidget* parent)
    : StackDiscloseViewController(MODULE_EFFECT_SCOPE, QStringLiteral("Effect Scope"), parent) {
    auto* layout = new QVBoxLayout(disclosedView());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(disclosedView());
    holder->setObjectName(QStringLiteral("scopeHolder"));
    layout->addWidget(holder);
    box_ = new QWidget(holder);
    box_->setObjectName(QStringLiteral("box"));
    // eventFilter dereferences box_ for each event it sees, so the filter goes in only once box_
    // is set.
    holder->installEventFilter(this);
    configureInterface();
    // A visibility change alters only flags the items report, so the rows are refreshed in place
    // and not rebuilt.
    NotificationCenter::defaultCenter().observe(
        QString::fromLatin1(TimelineTrackWrapper::kTrackVisibleAttributeChanged), this,
        [this](QObject*, const QVariantMap&) { refreshControlStatus(); });
    disclosureNameButtonSizeToFit();
}

// Null without a wrapper or with one of another kind; callers then treat the scope list as empty.
EffectPropertyWrapper* EffectScopeOpt::effectProperty() const {
    return dynamic_cast<EffectPropertyWrapper*>(propertyWrapper().get());
}

void EffectScopeOpt::setPropertyWrapper(std::shared_ptr<PropertyMgrBaseWrapper> wrapper) {
    // Compared before the move below empties the argument. The base class must receive the wrapper
    // before reloadParams, which reads it through effectProperty(). Setting the same wrapper again
    // keeps the sections.
    const bool changed = wrapper != propertyWrapper();
    StackDiscloseViewController::setPropertyWrapper(std::move(wrapper));
    if (changed) {
        reloadParams();
    }
}

void EffectScopeOpt::configureInterface() {
    for (ScopeSectionView* section : sections_) {
        // Deleted later: the old controls may be running the action that reloads.
        section->hide();
        // Detaching takes the section out of the box at once, though it lives until the event loop
        // deletes it. It is hidden first because a widget without a parent is a window of its own.
        section->setParent(nullptr);
        section->deleteLater();
    }
    // Cleared before the holder is resized, since that can run eventFilter, which walks this list.
    sections_.clear();
    EffectPropertyWrapper* effect = effectProperty();
    const int height =
        effect != nullptr ? static_cast<int>(std::lround(effect->propertyWrapperItemHeight())) : 0;
    QWidget* holder = box_->parentWidget();
    holder->setFixedHeight(height);
    // The box lies 15 points above the body's bottom, as high as the body.
    box_->setGeometry(0, height - kBoxOffset - height, holder->width(), height);
    finishBody();
}

bool EffectScopeOpt::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_->parentWidget() && event->type() == QEvent::Resize) {
        // Sections keep their distance to the box's bottom and follow its width.
        box_->resize(box_->parentWidget()->width(), box_->height());
        // Only widths change here. The box keeps its height, so the sections' y positions stay
        // valid.
        for (ScopeSectionView* section : sections_) {
            section->resize(box_->width(), section->height());
        }
    }
    return StackDiscloseViewController::eventFilter(watched, event);
}

void EffectScopeOpt::reloadParams() {
    // Must come first: the positions below are measured from the box height it sets.
    configureInterface();
    EffectPropertyWrapper* effect = effectProperty();
    const std::vector<EffectScopeEntry> list =
        effect != nullptr ? effect->scopeTracks() : std::vector<EffectScopeEntry>{};
    // Distance from the box's bottom to the next section's lower edge. In a box 200 high, a first
    // section of 99 lands at 200 - 15 - 99 = 86; y becomes 130, and a canvas section of 40 lands
    // at 30, above it.
    int y = kBoxOffset;
    for (const EffectScopeEntry& entry : list) {
        ScopeSectionView* section = trackSectionViewWithInfo(entry);
        section->move(0, box_->height() - y - section->height());
        // Qt leaves a child hidden when it is added to a parent that is already visible, so it is
        // shown explicitly.
        section->show();
        sections_.push_back(section);
        y += section->height() + kSectionGap;
    }
    StackDiscloseViewController::reloadParams();
}

ScopeSectionView* EffectScopeOpt::trackSectionViewWithInfo(const EffectScopeEntry& entry) {
    return new ScopeSectionView(entry.key, box_->width(), entry.items, box_);
}

void EffectScopeOpt::itemViewBtnClicked(QCheckBox* button) {
    // Climbs from the button to the row that holds it. A button outside a row, such as the canvas
    // box, finds none and nothing happens.
    for (QWidget* w = button != nullptr ? button->parentWidget() : nullptr; w != nullptr; w = w->parentWidget()) {
        if (auto* row = qobject_cast<ScopeItemView*>(w)) {
            row->checkButtonAction(button);
            return;
        }
    }
}

void EffectScopeOpt::refreshControlStatus() {
    for (ScopeSectionView* section : sections_) {
        section->refresh();
    }
}

void EffectScopeOpt::disclosureNameButtonSizeToFit() {
    QFont font = disclosureNameButton()->font();
    font.setPointSize(13);
    disclosureNameButton()->setFont(font);
    // Measured with the font just set, so the width fits the text as drawn, with 10 points to
    // spare.
    disclosureNameButton()->setFixedWidth(
        QFontMetrics(font).horizontalAdvance(disclosureNameButton()->text()) + 10);
}

void RegisterEffectScopeOption() {
    RegisterInspectorModule(MODULE_EFFECT_SCOPE,
                            [](int) -> StackDiscloseViewController* { return new EffectScopeOpt(); });
}
