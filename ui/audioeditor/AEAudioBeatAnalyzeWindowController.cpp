/*
 * Builds the audio analysis dialog in code and keeps its controls in step until the user applies
 * or closes it. The window is made lazily: showWindow calls windowDidLoad, which lays out the
 * widgets, sets defaults, translates the texts and then fits positions to the translated widths.
 * User clicks run through lambdas into the handlers, which tie the group boxes to the select-all
 * box and each threshold slider to its field. The loaded_ flag guards those handlers, because the
 * widget pointers are null until the layout exists. Apply reads the controls directly, passes
 * their values to the shared wave manager and ends the modal loop.
 */
#include "audioeditor/AEAudioBeatAnalyzeWindowController.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QPainter>

#include <algorithm>

#include "audioeditor/LWaveManager.h"
#include "controls/ColorView.h"
#include "controls/MouseOverButton.h"
#include "controls/OutlinedCheckBox.h"
#include "controls/PopoverVC.h"
#include "controls/StepSlider.h"
#include "controls/TitleColorButtons.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"

namespace {

// The width is exactly three groups and four gaps: 3 * 212 + 4 * 16 = 700. Changing a group's
// width or the gap means changing this too, or the right margin is lost.
constexpr int kWindowWidth = 700;
// The groups end at 16 + 210 = 226 and the apply button, 20 below them and 30 high, ends at 276,
// which leaves a 16 pixel margin at the bottom.
constexpr int kWindowHeight = 292;
constexpr int kGroupWidth = 212;
constexpr int kGroupHeight = 210;
constexpr int kGroupTop = 16;
constexpr int kGroupGap = 16;

// The help texts, stored with one line feed before and after the text shown.
const char* const kOnsetTip =
    "\nAudio Onset refers to the beginning of a musical note, or specifically, a discrete sound event, in "
    "audio "
    "signals. You can set the silence threshold, in dB. The onsets below the threshold value will not be "
    "detected. This option is suitable for music with obvious percussion or gunshot sounds.\n";
const char* const kBeatTip =
    "\nAudio Beat detects the beats in your music and highlights them for quick beat marker generation in "
    "your "
    "timeline. Create edits in sync with the music, or let audio beats assist your manual editing process.\n";
const char* const kSilenceTip =
    "\nAudio Silence refers to the sounds that are below a certain threshold. You can set the silence "
    "threshold, "
    "in dB. The sounds below the threshold value will be treated as silence and labelled in the result.\n";
const char* const kEdgeTip = "\nShow red points every x beats.\n";
const char* const kOffsetTip = "\nEnter value to move the positions of red points regularly.\n";

// The pixmap is cleared first because a new QPixmap holds undefined pixels. The 9 pixel circle
// starts at 0.5, so its smoothed edge stays inside the 10 pixel square.
QPixmap Dot(const QColor& colour) {
    QPixmap pixmap(10, 10);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(0.5, 0.5, 9, 9));
    return pixmap;
}

// The circle's pen is centred on its outline, so the 1.2 wide line runs from 0.4 to 13.6 and is
// not clipped by the 14 pixel pixmap. The font size is in pixels, so the question mark does not
// grow with the screen's point scaling.
QPixmap HelpImage(const QColor& colour) {
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.2));
    painter.drawEllipse(QRectF(1, 1, 12, 12));
    QFont font;
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(0, 0, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
    return pixmap;
}

// The select-all box's two faces.
QIcon CheckIcon() {
    // Each face is painted in its own block, so that its painter is destroyed, and painting has
    // ended, before the pixmap is handed to the icon.
    QPixmap off(14, 14);
    off.fill(Qt::transparent);
    {
        QPainter painter(&off);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1.0));
        // With a 1 pixel pen the half-pixel origin puts the line on whole pixels, from 1 to 13.
        // The filled face covers the same span, so the box does not change size when it is
        // toggled.
        painter.drawRoundedRect(QRectF(1.5, 1.5, 11, 11), 2, 2);
    }
    QPixmap on(14, 14);
    on.fill(Qt::transparent);
    {
        QPainter painter(&on);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x16, 0x68, 0xe5));
        painter.drawRoundedRect(QRectF(1, 1, 12, 12), 2, 2);
        painter.setPen(QPen(Qt::white, 1.6));
        painter.drawPolyline(QPolygonF({QPointF(4, 7), QPointF(6, 10), QPointF(10, 4)}));
    }
    QIcon icon;
    icon.addPixmap(off, QIcon::Normal, QIcon::Off);
    icon.addPixmap(on, QIcon::Normal, QIcon::On);
    // The Active mode gets the same two faces as Normal, so the icon looks the same while the
    // pointer is over the button.
    icon.addPixmap(off, QIcon::Active, QIcon::Off);
    icon.addPixmap(on, QIcon::Active, QIcon::On);
    return icon;
}

// A title button's fitted width: its icon, a gap and its title.
void FitTitleButton(QAbstractButton* button) {
    // A button without an icon gets no icon gap either. With a 14 pixel icon and a title 60 pixels
    // wide the result is 14 + 6 + 60 + 4 = 84. The width is worked out afresh from the current
    // text, so repeated calls do not add up; the height is kept.
    const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 6;
    button->resize(icon + QFontMetrics(button->font()).horizontalAdvance(button->text()) + 4,
                   button->height());
}

// Only the size changes. Call it after the text or font has changed, and before anything is placed
// relative to the label's width.
void FitLabel(QLabel* label) {
    label->resize(label->sizeHint());
}

// Writes the colour into the label's own palette, where it takes precedence over the text colour
// inherited from the dialog's dark palette.
void SetLabelColor(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, colour);
    label->setPalette(palette);
}

// Makes a whole-number field: steps of 1 and a format without decimals. The delegate is left to
// the caller, who sets it afterwards, so nothing these setters do can call back into a dialog that
// is still being built. The parent owns the field.
LStepperField* MakeField(QWidget* parent, const QString& name, double min, double max, const QRect& frame) {
    auto* field = new LStepperField(frame, parent);
    field->setObjectName(name);
    field->setMinValue(min);
    field->setMaxValue(max);
    field->setStepValue(1.0);
    field->setStepperFieldFormat(QStringLiteral("%.0f"));
    field->setFieldTextColor(QColor(0xd0, 0xd0, 0xd0));
    field->setBorderColor(QColor(0x4a, 0x4a, 0x4a));
    field->setBackgroundColor(QColor(0x24, 0x24, 0x24));
    field->setCornerRadius(3.0);
    return field;
}

// Like MakeField, this leaves the callback to the caller, so setting the range cannot reach the
// dialog. Pass the same range as for the matching field, since values are copied between the two
// without any clamping here.
StepSlider* MakeSlider(QWidget* parent, const QString& name, double min, double max, const QRect& frame) {
    auto* slider = new StepSlider(parent);
    slider->setObjectName(name);
    slider->setMinValue(min);
    slider->setMaxValue(max);
    slider->setSmallControlSize(true);
    slider->setGeometry(frame);
    return slider;
}

}  // namespace

// Makes no widgets: until windowDidLoad has run, the control getters return null and the guarded
// handlers do nothing.
AEAudioBeatAnalyzeWindowController::AEAudioBeatAnalyzeWindowController(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AEAudioBeatAnalyzeWindowController"));
}

// The widgets are deleted by Qt as children of the dialog; the dialog's share of the wave manager
// is released with its member.
AEAudioBeatAnalyzeWindowController::~AEAudioBeatAnalyzeWindowController() = default;

PopoverVC* AEAudioBeatAnalyzeWindowController::popoverVC() const {
    return popoverVC_.data();
}

QColor AEAudioBeatAnalyzeWindowController::ActiveLabelColor() {
    return NSColorFromHex(QStringLiteral("0x808080"));
}

QColor AEAudioBeatAnalyzeWindowController::InactiveLabelColor() {
    return NSColorFromHex(QStringLiteral("0x484848"));
}

QColor AEAudioBeatAnalyzeWindowController::GroupOnColor() {
    return NSColorFromHex(QStringLiteral("0x373737"));
}

// Must run just once, from windowDidLoad, as a second run would add a second set of widgets over
// the first. Positions that depend on text widths are provisional here and are corrected after
// translation.
void AEAudioBeatAnalyzeWindowController::buildLayout() {
    setWindowTitle(QStringLiteral("Audio Analysis"));
    setFixedSize(kWindowWidth, kWindowHeight);
    // The dark look, through the palette so that the labels' own colours hold.
    QPalette dark = palette();
    dark.setColor(QPalette::Window, NSColorFromHex(QStringLiteral("0x1e1e1e")));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        dark.setColor(QPalette::Active, role, QColor(0xd0, 0xd0, 0xd0));
        dark.setColor(QPalette::Inactive, role, QColor(0xd0, 0xd0, 0xd0));
        // Disabled text gets its own darker grey, so controls that inherit this palette look
        // dimmed when their group is off.
        dark.setColor(QPalette::Disabled, role, QColor(0x5a, 0x5a, 0x5a));
    }
    dark.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
    dark.setColor(QPalette::Button, QColor(0x2e, 0x2e, 0x2e));
    setPalette(dark);
    setAutoFillBackground(true);

    // One row for each group. The first five fields point at the dialog's member pointers, so that
    // the loop can store the widgets it makes straight into them; the prefix builds the object
    // names, for example "gc" and "CheckButton" give "gcCheckButton".
    struct Group {
        BorderedColorView** background;
        QCheckBox** box;
        QLabel** icon;
        QLabel** title;
        MouseOverButton** help;
        const char* prefix;
        const char* titleText;
        QColor colour;
    };
    const Group groups[] = {
        {&gcBackgroundView_, &gcCheckButton_, &gcColorImageView_, &gcTitleLabel_, &gcTipInfoButton_, "gc",
         "Audio Onset", NSColorFromHex(QStringLiteral("0x2afd7e"))},
        {&dbBackgroundView_, &dbCheckButton_, &dbColorImageView_, &dbTitleLabel_, &dbTipInfoButton_, "db",
         "Audio Beat", NSColorFromHex(QStringLiteral("0xff0000"))},
        {&mtBackgroundView_, &mtCheckButton_, &mtColorImageView_, &mtTitleLabel_, &mtTipInfoButton_, "mt",
         "Audio Silence", NSColorFromHex(QStringLiteral("0x4353d6"))},
    };
    int x = kGroupGap;
    // Places the groups at x = 16, 244 and 472. This loop has to come before the value controls
    // below, which use the background members it fills as their parents.
    for (const Group& group : groups) {
        const QString prefix = QString::fromLatin1(group.prefix);
        auto* background = new BorderedColorView(this);
        background->setObjectName(prefix + QStringLiteral("BackgroundView"));
        background->setBorderColor(QColor(0x3a, 0x3a, 0x3a));
        background->setCornerRadius(4.0);
        background->setGeometry(x, kGroupTop, kGroupWidth, kGroupHeight);
        *group.background = background;
        x += kGroupWidth + kGroupGap;

        // Boxes that draw their own outline: the style's empty box does not show on this dark panel.
        auto* box = new OutlinedCheckBox(background);
        box->setObjectName(prefix + QStringLiteral("CheckButton"));
        box->setGeometry(8, 8, 20, 20);
        // The clicked signal comes from the user and not from setChecked. Code that sets a box
        // itself therefore has to call checkStateButtonChanged afterwards, as reloadDefaultValues
        // and selectAllAction do.
        connect(box, &QCheckBox::clicked, this, [this, box] { checkStateButtonChanged(box); });
        *group.box = box;

        auto* title = new QLabel(QString::fromLatin1(group.titleText), background);
        title->setObjectName(prefix + QStringLiteral("TitleLabel"));
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        // Only the y values of the title, icon and help button last: layoutGroupTitle later
        // replaces their x positions from the translated title's width.
        title->move(40, 10);
        *group.title = title;

        auto* icon = new QLabel(background);
        icon->setObjectName(prefix + QStringLiteral("ColorImageView"));
        icon->setPixmap(Dot(group.colour));
        icon->setGeometry(20, 14, 10, 10);
        *group.icon = icon;

        auto* help = new MouseOverButton(background);
        help->setObjectName(prefix + QStringLiteral("TipInfoButton"));
        help->setImage(HelpImage(QColor(0x90, 0x90, 0x90)));
        help->setMouseoverImage(HelpImage(Qt::white));
        help->setGeometry(150, 11, 14, 14);
        help->setAccessibleName(QStringLiteral("Help"));
        // The lambda copies the pointer, so each help button passes itself on, and popoverTextFor
        // can tell from it which text to show.
        connect(help, &QAbstractButton::clicked, this, [this, help] { displayPopOver(help); });
        *group.help = help;
    }

    // Onset: the threshold slider with its weak and strong ends, and its field.
    gcSlider_ =
        MakeSlider(gcBackgroundView_, QStringLiteral("gcSlider"), kOnsetMin, kOnsetMax, {16, 70, 180, 22});
    gcSlider_->setAction([this](CellSlider* sender) { updateParamWithSlider(sender); });
    gcTipWeakLabel_ = new QLabel(QStringLiteral("Weak"), gcBackgroundView_);
    gcTipWeakLabel_->setObjectName(QStringLiteral("gcTipWeakLabel"));
    gcTipWeakLabel_->setGeometry(16, 96, 80, 16);
    gcTipStrongLabel_ = new QLabel(QStringLiteral("Strong"), gcBackgroundView_);
    gcTipStrongLabel_->setObjectName(QStringLiteral("gcTipStrongLabel"));
    gcTipStrongLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Right-aligned and ending at 116 + 80 = 196, where the slider also ends (16 + 180), so the
    // word sits under the slider's right end.
    gcTipStrongLabel_->setGeometry(116, 96, 80, 16);
    gcStepperField_ = MakeField(gcBackgroundView_, QStringLiteral("gcStepperField"), kOnsetMin, kOnsetMax,
                                {66, 126, 80, 22});
    gcStepperField_->setDelegate(this);

    // Beat: the red-point interval and offset, and whether only red points show.
    dbEdgeLabel_ = new QLabel(QStringLiteral("Interval"), dbBackgroundView_);
    dbEdgeLabel_->setObjectName(QStringLiteral("dbEdgeLabel"));
    // Only moved, not sized: windowDidLoad fits the label once its text is translated and then
    // puts the help button 8 pixels after it.
    dbEdgeLabel_->move(16, 62);
    edgeTipButton_ = new MouseOverButton(dbBackgroundView_);
    edgeTipButton_->setObjectName(QStringLiteral("edgeTipButton"));
    edgeTipButton_->setImage(HelpImage(QColor(0x90, 0x90, 0x90)));
    edgeTipButton_->setMouseoverImage(HelpImage(Qt::white));
    edgeTipButton_->setGeometry(80, 62, 14, 14);
    edgeTipButton_->setAccessibleName(QStringLiteral("Help"));
    connect(edgeTipButton_, &QAbstractButton::clicked, this, [this] { displayPopOver(edgeTipButton_); });
    dbStepperField_ = MakeField(dbBackgroundView_, QStringLiteral("dbStepperField"), kIntervalMin,
                                kIntervalMax, {116, 58, 80, 22});
    // The interval and offset fields report to the same delegate as the threshold fields, but they
    // have no slider to move; their values are read when the user applies.
    dbStepperField_->setDelegate(this);
    dbOffsetLabel_ = new QLabel(QStringLiteral("Offset"), dbBackgroundView_);
    dbOffsetLabel_->setObjectName(QStringLiteral("dbOffsetLabel"));
    dbOffsetLabel_->move(16, 98);
    offsetTipButton_ = new MouseOverButton(dbBackgroundView_);
    offsetTipButton_->setObjectName(QStringLiteral("offsetTipButton"));
    offsetTipButton_->setImage(HelpImage(QColor(0x90, 0x90, 0x90)));
    offsetTipButton_->setMouseoverImage(HelpImage(Qt::white));
    offsetTipButton_->setGeometry(80, 98, 14, 14);
    offsetTipButton_->setAccessibleName(QStringLiteral("Help"));
    connect(offsetTipButton_, &QAbstractButton::clicked, this, [this] { displayPopOver(offsetTipButton_); });
    dbOffsetStepperField_ = MakeField(dbBackgroundView_, QStringLiteral("dbOffsetStepperField"), kOffsetMin,
                                      kOffsetMax, {116, 94, 80, 22});
    dbOffsetStepperField_->setDelegate(this);
    dbPointBeatCheckButton_ = new OutlinedCheckBox(QStringLiteral("Only show red points"), dbBackgroundView_);
    dbPointBeatCheckButton_->setObjectName(QStringLiteral("dbPointBeatCheckButton"));
    dbPointBeatCheckButton_->setGeometry(16, 136, 180, 20);

    // Silence: the threshold slider with its low and high ends, and its field.
    mtSlider_ = MakeSlider(mtBackgroundView_, QStringLiteral("mtSlider"), kSilenceMin, kSilenceMax,
                           {16, 70, 180, 22});
    mtSlider_->setAction([this](CellSlider* sender) { updateParamWithSlider(sender); });
    mtTipLowLabel_ = new QLabel(QStringLiteral("Low"), mtBackgroundView_);
    mtTipLowLabel_->setObjectName(QStringLiteral("mtTipLowLabel"));
    mtTipLowLabel_->setGeometry(16, 96, 80, 16);
    mtTipHighLabel_ = new QLabel(QStringLiteral("High"), mtBackgroundView_);
    mtTipHighLabel_->setObjectName(QStringLiteral("mtTipHighLabel"));
    mtTipHighLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mtTipHighLabel_->setGeometry(116, 96, 80, 16);
    mtStepperField_ = MakeField(mtBackgroundView_, QStringLiteral("mtStepperField"), kSilenceMin, kSilenceMax,
                                {66, 126, 80, 22});
    mtStepperField_->setDelegate(this);

    detectAllCheckButton_ = new TitleColoredButton(this);
    detectAllCheckButton_->setObjectName(QStringLiteral("detectAllCheckButton"));
    // Being checkable, the button toggles before it emits clicked, so selectAllAction already
    // reads the new state.
    detectAllCheckButton_->setCheckable(true);
    detectAllCheckButton_->setIcon(CheckIcon());
    detectAllCheckButton_->setIconSize(QSize(14, 14));
    detectAllCheckButton_->setText(QStringLiteral("Select All"));
    detectAllCheckButton_->setTitleColor(QColor(0xd0, 0xd0, 0xd0));
    detectAllCheckButton_->setGeometry(kGroupGap, kGroupTop + kGroupHeight + 26, 120, 22);
    connect(detectAllCheckButton_, &QAbstractButton::clicked, this, [this] { selectAllAction(); });

    applyDetectButton_ = new TitleColoredButton(this);
    applyDetectButton_->setObjectName(QStringLiteral("applyDetectButton"));
    applyDetectButton_->setText(QStringLiteral("Apply"));
    applyDetectButton_->setTitleColor(Qt::white);
    applyDetectButton_->setStyleSheet(QStringLiteral("background: #1668e5; border-radius: 4px;"));
    // Lets the style sheet's background be painted even if the widget's class does not paint it
    // itself.
    applyDetectButton_->setAttribute(Qt::WA_StyledBackground);
    // The x position is 700 - 16 - 110 = 574, so the button's right edge, 684, lines up with that
    // of the third group.
    applyDetectButton_->setGeometry(kWindowWidth - kGroupGap - 110, kGroupTop + kGroupHeight + 20, 110, 30);
    connect(applyDetectButton_, &QAbstractButton::clicked, this, [this] { startAnalyzeAudio(); });
}

// The order matters: the flag is set first because reloadDefaultValues and
// localizationDetailUpdate return at once without it, the widgets must exist before they get
// values, and translation must come before the fitting. Later calls return early, which is what
// keeps the user's choices between showings.
void AEAudioBeatAnalyzeWindowController::windowDidLoad() {
    if (loaded_) {
        return;
    }
    loaded_ = true;
    buildLayout();
    gcSlider_->setShowCenterDistance(false);
    mtSlider_->setShowCenterDistance(false);
    reloadDefaultValues();
    LocalizeControlsInView(this, true);
    // The red-points box keeps its right edge and gets 10 points more than its title needs, but it
    // never starts left of where it was laid out (its box would leave the panel): a longer title
    // grows it to the right instead, within the panel.
    const QRect box = dbPointBeatCheckButton_->geometry();
    const int fitted = dbPointBeatCheckButton_->sizeHint().width();
    // The box is laid out at x = 16, 180 wide, so its right edge is 196. If it needs 150, left is
    // 196 - 160 = 36 and the edge stays at 196. If it needs 190, left would be -4 and is held at
    // 16; the width is then the smaller of 200 and 212 - 16 = 196, which ends at the panel's edge.
    const int left = std::max(box.x(), box.x() + box.width() - fitted - 10);
    dbPointBeatCheckButton_->setGeometry(left, box.y(), std::min(fitted + 10, dbBackgroundView_->width() - left),
                                         box.height());
    FitLabel(dbEdgeLabel_);
    edgeTipButton_->move(dbEdgeLabel_->x() + dbEdgeLabel_->width() + 8, dbEdgeLabel_->y());
    FitTitleButton(detectAllCheckButton_);
    localizationDetailUpdate();
}

// Blocks in exec until accept or reject ends the dialog. The result is dropped, so the caller
// cannot tell from this call whether an analysis was started.
void AEAudioBeatAnalyzeWindowController::showWindow(QWidget*) {
    windowDidLoad();
    exec();
}

// Leaves the controls as they are and does not touch the wave manager, so the choices are still
// there the next time the dialog is shown.
void AEAudioBeatAnalyzeWindowController::reject() {
    QDialog::reject();
}

void AEAudioBeatAnalyzeWindowController::reloadDefaultValues() {
    if (!loaded_) {
        return;
    }
    // Slider and field are both set explicitly, so the pair agrees whether or not setting one of
    // them triggers its callback.
    gcSlider_->setDoubleValue(kOnsetDefault);
    gcStepperField_->setDoubleValue(kOnsetDefault);
    dbOffsetStepperField_->setDoubleValue(kOffsetDefault);
    dbStepperField_->setDoubleValue(kIntervalDefault);
    mtSlider_->setDoubleValue(kSilenceDefault);
    mtStepperField_->setDoubleValue(kSilenceDefault);
    for (QCheckBox* box : {gcCheckButton_, dbCheckButton_, mtCheckButton_}) {
        box->setChecked(false);
        // Needed because setChecked does not emit clicked; this call clears the group's background
        // and, if it was on, the select-all box.
        checkStateButtonChanged(box);
    }
    updateRelatedControlEnableState();
}

// Centres the title in the panel and hangs the icon and help button on its sides, 8 pixels away.
// In a 212 wide panel a title 80 wide goes to x = 106 - 40 = 66, the 10 pixel icon to 66 - 8 - 10
// = 48 and the help button to 66 + 80 + 8 = 154. The title must be fitted first, as all three
// positions use its width.
void AEAudioBeatAnalyzeWindowController::layoutGroupTitle(BorderedColorView* background, QLabel* title,
                                                          QLabel* icon, QAbstractButton* help) {
    FitLabel(title);
    title->move(background->rect().x() + background->width() / 2 - title->width() / 2, title->y());
    icon->move(title->x() - 8 - icon->width(), icon->y());
    help->move(title->x() + title->width() + 8, help->y());
}

// Call it again whenever the titles' texts change. It can be repeated freely, since every position
// and width is computed from the current text.
void AEAudioBeatAnalyzeWindowController::localizationDetailUpdate() {
    if (!loaded_) {
        return;
    }
    layoutGroupTitle(gcBackgroundView_, gcTitleLabel_, gcColorImageView_, gcTipInfoButton_);
    layoutGroupTitle(dbBackgroundView_, dbTitleLabel_, dbColorImageView_, dbTipInfoButton_);
    layoutGroupTitle(mtBackgroundView_, mtTitleLabel_, mtColorImageView_, mtTipInfoButton_);
    FitTitleButton(detectAllCheckButton_);
    // The 6 extra pixels do not pile up over repeated calls, because FitTitleButton has just reset
    // the width.
    detectAllCheckButton_->resize(detectAllCheckButton_->width() + 6, detectAllCheckButton_->height());
}

void AEAudioBeatAnalyzeWindowController::checkStateButtonChanged(QAbstractButton* sender) {
    if (!loaded_) {
        return;
    }
    // Another sender, or null, matches no group: no background changes, but the select-all box and
    // the enabled states are still brought up to date.
    BorderedColorView* background = sender == gcCheckButton_   ? gcBackgroundView_
                                    : sender == dbCheckButton_ ? dbBackgroundView_
                                    : sender == mtCheckButton_ ? mtBackgroundView_
                                                               : nullptr;
    if (background != nullptr) {
        background->setBackgroundColor(sender->isChecked() ? GroupOnColor() : QColor(Qt::transparent));
    }
    const bool allOn =
        gcCheckButton_->isChecked() && dbCheckButton_->isChecked() && mtCheckButton_->isChecked();
    // Clearing one group clears the select-all box, and switching on the last one sets it. With
    // all three on, clearing the beat box turns select-all off while the other two stay on, since
    // setChecked emits no clicked signal and so does not start selectAllAction.
    if (sender != nullptr && !sender->isChecked() && detectAllCheckButton_->isChecked()) {
        detectAllCheckButton_->setChecked(false);
    } else if (allOn && !detectAllCheckButton_->isChecked()) {
        detectAllCheckButton_->setChecked(true);
    }
    updateRelatedControlEnableState();
}

void AEAudioBeatAnalyzeWindowController::selectAllAction() {
    if (!loaded_) {
        return;
    }
    // The state is read once, before the boxes change. All three are then set before the first
    // handler call, so each call sees the final states; these already agree with the select-all
    // box, which therefore keeps what the user chose.
    const bool on = detectAllCheckButton_->isChecked();
    for (QCheckBox* box : {gcCheckButton_, dbCheckButton_, mtCheckButton_}) {
        box->setChecked(on);
    }
    for (QCheckBox* box : {gcCheckButton_, dbCheckButton_, mtCheckButton_}) {
        checkStateButtonChanged(box);
    }
}

// Derives everything from the three group boxes and keeps no state of its own, so it can be called
// at any time after loading. Disabled controls keep their values, and those return to use when the
// group is switched on again.
void AEAudioBeatAnalyzeWindowController::updateRelatedControlEnableState() {
    if (!loaded_) {
        return;
    }
    const auto colourOf = [](bool on) { return on ? ActiveLabelColor() : InactiveLabelColor(); };
    const bool onset = gcCheckButton_->isChecked();
    gcSlider_->setEnabled(onset);
    gcStepperField_->setEnabled(onset);
    SetLabelColor(gcTipWeakLabel_, colourOf(onset));
    SetLabelColor(gcTipStrongLabel_, colourOf(onset));

    const bool beat = dbCheckButton_->isChecked();
    dbStepperField_->setEnabled(beat);
    dbOffsetStepperField_->setEnabled(beat);
    dbPointBeatCheckButton_->setEnabled(beat);
    SetLabelColor(dbOffsetLabel_, colourOf(beat));

    const bool silence = mtCheckButton_->isChecked();
    mtSlider_->setEnabled(silence);
    mtStepperField_->setEnabled(silence);
    SetLabelColor(mtTipLowLabel_, colourOf(silence));
    SetLabelColor(mtTipHighLabel_, colourOf(silence));
}

// Copies the value as it is; slider and field were made with the same limits, so it is in range
// for the field.
void AEAudioBeatAnalyzeWindowController::updateParamWithSlider(CellSlider* sender) {
    if (!loaded_) {
        return;
    }
    if (sender == gcSlider_) {
        gcStepperField_->setDoubleValue(gcSlider_->doubleValue());
    } else if (sender == mtSlider_) {
        mtStepperField_->setDoubleValue(mtSlider_->doubleValue());
    }
}

// The counterpart of updateParamWithSlider. It matters for the run as well as for the display,
// because startAnalyzeAudio takes both thresholds from the sliders and not from the fields.
void AEAudioBeatAnalyzeWindowController::stepperFieldValueDidChanged(LStepperField* field) {
    if (!loaded_) {
        return;
    }
    if (field == gcStepperField_) {
        gcSlider_->setDoubleValue(gcStepperField_->doubleValue());
    } else if (field == mtStepperField_) {
        mtSlider_->setDoubleValue(mtStepperField_->doubleValue());
    }
}

QString AEAudioBeatAnalyzeWindowController::popoverTextFor(QAbstractButton* sender) const {
    const char* key = nullptr;
    // Null is tested first because the button members are null too before the window is loaded; a
    // null sender would otherwise match the onset button and get its text.
    if (sender == nullptr) {
        key = nullptr;
    } else if (sender == gcTipInfoButton_) {
        key = kOnsetTip;
    } else if (sender == dbTipInfoButton_) {
        key = kBeatTip;
    } else if (sender == mtTipInfoButton_) {
        key = kSilenceTip;
    } else if (sender == edgeTipButton_) {
        key = kEdgeTip;
    } else if (sender == offsetTipButton_) {
        key = kOffsetTip;
    }
    // The whole English text, with its line feeds, is the lookup key, so editing one of the
    // constants above also changes the key its translation has to be stored under.
    return key != nullptr ? LocalizedString(QString::fromLatin1(key)) : QString();
}

void AEAudioBeatAnalyzeWindowController::displayPopOver(QAbstractButton* sender) {
    // One popover is shared by all the help buttons. The QPointer turns null if the popover is
    // deleted elsewhere, in which case the next request makes a new one.
    if (popoverVC_ == nullptr) {
        popoverVC_ = new PopoverVC(this);
    }
    popoverVC_->infoLabel()->setText(popoverTextFor(sender));
    // The label is sized to its new text before the popover is sized around it, and both come
    // before the move, which needs the final size. In another order the popover would be placed by
    // the size of the previous text.
    popoverVC_->infoLabel()->adjustSize();
    popoverVC_->adjustSize();
    if (sender != nullptr) {
        // The button's rectangle is converted to screen coordinates, as its own position is
        // relative to its group's panel. Without a sender the popover is shown where it already
        // is.
        popoverVC_->move(PopoverVC::popoverOrigin(QRect(sender->mapToGlobal(QPoint(0, 0)), sender->size()),
                                                  popoverVC_->size()));
    }
    popoverVC_->show();
}

void AEAudioBeatAnalyzeWindowController::startAnalyzeAudio() {
    if (!loaded_) {
        return;
    }
    // Without a manager nothing is run, but the dialog still closes as accepted.
    if (waveManager_ != nullptr) {
        // The display settings go first, so they are in place when the analysis starts.
        waveManager_->setDisplayInterset(dbStepperField_->integerValue());
        waveManager_->setDisplayOffset(dbOffsetStepperField_->integerValue());
        waveManager_->setOnlyPointBeat(dbPointBeatCheckButton_->isChecked());
        // Both thresholds are passed even when their group is off; the flags say which analyses
        // were chosen. With the defaults and only the beat group on, the call gets false, -18,
        // true, false, -90.
        waveManager_->analyzeAubio(gcCheckButton_->isChecked(), static_cast<float>(gcSlider_->doubleValue()),
                                   dbCheckButton_->isChecked(), mtCheckButton_->isChecked(),
                                   static_cast<float>(mtSlider_->doubleValue()));
    }
    // Ends the exec call in showWindow and hides the dialog without deleting it, so it can be
    // shown again with the same values.
    accept();
}
