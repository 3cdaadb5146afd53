/*
 * Builds the fill, border and shadow panels that edit the colours, opacities, sizes and directions
 * of the host's current dialogue line. Data flows two ways: reload copies the line's values into
 * the widgets, while a click handler fetches the line from the host, writes one property between
 * beginChange and endChange, brings its own widgets up to date and then calls refresh. The line is
 * asked for anew in every handler and may be null, in which case the handler does nothing. Number
 * rows are TextValueControl objects that receive getter and setter callbacks for the line. Widgets
 * are laid out at fixed positions in the constructors, and fitTitles adjusts them to the titles
 * afterwards.
 */
#include "subeditors/text/TextColourControls.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>

#include "bridge/SubtitleDailogPropertyMgrWrapper.h"
#include "controls/ArrowStepper.h"
#include "controls/JCocoaColorWell.h"
#include "controls/StepSlider.h"
#include "subeditors/text/TextEditHost.h"
#include "subeditors/text/TextSwatchPainter.h"
#include "util/Localize.h"

namespace {

constexpr int kTextColourControlsWidth = 320;
constexpr int kTitleWidth = 86;
constexpr int kTextColourControlsRowHeight = 22;
// Rows start 30 apart, which leaves 8 below a text row of height 22 and 6 below a colour well of
// height 24.
constexpr int kRowStep = 30;
constexpr int kWellWidth = 44;
constexpr int kWellHeight = 24;
constexpr int kAngleSize = 32;
constexpr int kShadowTypeSize = 20;

// Runs parallel to kAngleNames and to the angles_ array, so index i must mean the same button in
// all three. The value itself, not the index, is stored in the line.
const int kAngles[4] = {0, 90, 180, 270};
const char* const kAngleNames[4] = {"angleBtn0", "angleBtn90", "angleBtn180", "angleBtn270"};
// The index is the direction number stored in the line and also the grid position, counted row by
// row. Reordering the names alone would attach them to the wrong buttons.
const char* const kShadowTypeNames[9] = {"shadowTypeLT", "shadowTypeT", "shadowTypeRT",
                                         "shadowTypeL",  "shadowTypeC", "shadowTypeR",
                                         "shadowTypeLB", "shadowTypeB", "shadowTypeRB"};

// The disabled rule comes last so that it wins over the checked rule for a button that is both. It
// sets no text colour, so such a button keeps the white text of the checked rule.
QString ToggleStyle() {
    return QStringLiteral(
        "QPushButton { background: #3a3a3a; border: 1px solid #555555; color: #b2b2b2; }"
        "QPushButton:checked { background: #0196ff; border: 1px solid #dfdfdf; color: #ffffff; }"
        "QPushButton:disabled { background: #2a2a2a; border: 1px solid #3a3a3a; }");
}

QLabel* Title(const QString& key, const char* name, QWidget* parent) {
    auto* label = new QLabel(LocalizedString(key), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLabel* Swatch(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

JCocoaColorWell* Well(const char* name, QWidget* parent) {
    auto* well = new JCocoaColorWell(parent);
    well->setObjectName(QString::fromLatin1(name));
    return well;
}

void ShowImage(QLabel* label, const QImage& image) {
    label->setPixmap(QPixmap::fromImage(image));
}

// Starts from the widget's own palette so that its other roles survive. Both roles are set because
// labels draw their text with WindowText and line edits with Text, and callers pass both kinds.
void SetTextColor(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

// A whole-number member over 0 ... 100 of an int property of the line.
TextValueMember Percent(const QString& entry, const QString& title, double initial,
                        int (SubtitleDailogPropertyMgrWrapper::*get)() const,
                        void (SubtitleDailogPropertyMgrWrapper::*set)(int)) {
    TextValueMember member;
    member.entryName = entry;
    member.title = title;
    member.min = 0;
    member.max = 100;
    member.initial = initial;
    // The member pointer is captured by value, because the callback outlives this function's
    // parameters.
    member.get = [get](const SubtitleDailogPropertyMgrWrapper& d) { return static_cast<double>((d.*get)()); };
    // The cast drops the fraction, so 49.9 is stored as 49 and not rounded to 50.
    member.set = [set](SubtitleDailogPropertyMgrWrapper& d, double v) { (d.*set)(static_cast<int>(v)); };
    return member;
}

}  // namespace

// The enabled grey is about 178 of 255 and the disabled one about 85. The border and shadow panels
// use it for titles and number fields alike, so a switched-off section dims as a whole.
QColor TextCaptionColor(bool enabled) {
    return enabled ? QColor::fromRgbF(0.698f, 0.698f, 0.698f, 1.0f)
                   : QColor::fromRgbF(0.333f, 0.333f, 0.333f, 1.0f);
}

// ---- TextSwatchButton ----

TextSwatchButton::TextSwatchButton(QWidget* parent) : QAbstractButton(parent) {
    // A click leaves the keyboard focus where it was, for instance in a number field.
    setFocusPolicy(Qt::NoFocus);
}

void TextSwatchButton::setImage(const QImage& image) {
    image_ = image;
    update();
}

// Centres the image by its device-independent size, so a 64 pixel image with pixel ratio 2 counts
// as 32 and fills a button of 32 exactly. An image larger than the button gets a negative origin
// and is cut evenly: 40 in 32 starts at -4.
QRect TextSwatchButton::imageRect() const {
    const QSize size = image_.deviceIndependentSize().toSize();
    return {(width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height()};
}

void TextSwatchButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    if (!image_.isNull()) {
        // A disabled button shows the same image faded to 40 percent, so no second image is
        // needed. Before the first setImage nothing is painted at all.
        painter.setOpacity(isEnabled() ? 1.0 : 0.4);
        painter.drawImage(imageRect(), image_);
    }
}

// ---- fill ----

TextFillControls::TextFillControls(TextEditHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    setObjectName(QStringLiteral("TextFillControls"));
    flat_ = new QPushButton(LocalizedString(QStringLiteral("Solid")), this);
    flat_->setObjectName(QStringLiteral("flatColorType"));
    gradient_ = new QPushButton(LocalizedString(QStringLiteral("Gradient")), this);
    gradient_->setObjectName(QStringLiteral("gradientColorType"));
    for (QPushButton* button : {flat_, gradient_}) {
        button->setCheckable(true);
        // Exclusivity is handled by the panel, not by Qt: a click on the checked button really
        // unchecks it, and onTextColorTypeAction has to put the pair right again.
        button->setAutoExclusive(false);
        button->setFocusPolicy(Qt::NoFocus);
        button->setStyleSheet(ToggleStyle());
        // The clicked signal comes from user clicks and not from setChecked, so updating the
        // buttons from code does not call the handler again.
        connect(button, &QPushButton::clicked, this, [this, button] { onTextColorTypeAction(button); });
    }
    colorTitle_ = Title(QStringLiteral("Color"), "textColorTitleLabel", this);
    color1_ = Well("textColor1", this);
    swatch_ = Swatch("textGradientColor", this);
    color2_ = Well("textColor2", this);
    connect(color1_, &QAbstractButton::clicked, this, [this] { onTextColor1Action(); });
    connect(color2_, &QAbstractButton::clicked, this, [this] { onTextColor2Action(); });

    // One row serves both modes. The callbacks look at colorMode each time they run, so the same
    // slider reads and writes the gradient's opacity for a gradient line and the fill's opacity
    // for a flat one, and the two values stay separate.
    TextValueMember opacity;
    opacity.entryName = QStringLiteral("textOpacity");
    opacity.title = QStringLiteral("Opacity");
    opacity.min = 0;
    opacity.max = 100;
    opacity.initial = 0;
    opacity.get = [](const SubtitleDailogPropertyMgrWrapper& d) {
        return static_cast<double>(d.colorMode() != 0 ? d.gdtOpacity() : d.fillOpacity());
    };
    opacity.set = [](SubtitleDailogPropertyMgrWrapper& d, double v) {
        if (d.colorMode() != 0) {
            d.setGdtOpacity(static_cast<int>(v));
        } else {
            d.setFillOpacity(static_cast<int>(v));
        }
    };
    opacity_ = std::make_unique<TextValueControl>(host, opacity, this);
    opacity_->titleLabel()->setObjectName(QStringLiteral("textColorOpacityTitleLabel"));

    angleTitle_ = Title(QStringLiteral("Direction"), "angleLabel", this);
    for (int i = 0; i < 4; ++i) {
        auto* button = new TextSwatchButton(this);
        button->setObjectName(QString::fromLatin1(kAngleNames[i]));
        // Carries the angle to onTextAngleAction, which reads it back from the button that was
        // clicked.
        button->setProperty("tag", kAngles[i]);
        connect(button, &QAbstractButton::clicked, this, [this, button] { onTextAngleAction(button); });
        angles_[i] = button;
    }

    // The designed frames.
    flat_->setGeometry(kTitleWidth + 8, 0, 80, kTextColourControlsRowHeight);
    // The first button ends at 94 + 80 = 174 and this one starts at 178, leaving a gap of 4.
    gradient_->setGeometry(kTitleWidth + 8 + 84, 0, 80, kTextColourControlsRowHeight);
    colorTitle_->setGeometry(0, kRowStep, kTitleWidth, kWellHeight);
    color1_->setGeometry(kTitleWidth + 8, kRowStep, kWellWidth, kWellHeight);
    swatch_->setGeometry(kTitleWidth + 8 + kWellWidth + 8, kRowStep, kWellWidth, kWellHeight);
    // The second well sits at 94 + 2 * 52 = 198. In flat mode it is hidden and its place stays
    // empty; the other two do not move.
    color2_->setGeometry(kTitleWidth + 8 + 2 * (kWellWidth + 8), kRowStep, kWellWidth, kWellHeight);
    opacity_->placeRow(2 * kRowStep, kTitleWidth, kTextColourControlsWidth);
    // The title is 22 high beside buttons of 32, so it is lowered by 4 to sit near their middle.
    angleTitle_->setGeometry(0, 3 * kRowStep + 4, kTitleWidth, kTextColourControlsRowHeight);
    for (int i = 0; i < 4; ++i) {
        angles_[i]->setGeometry(kTitleWidth + 8 + i * (kAngleSize + 8), 3 * kRowStep, kAngleSize, kAngleSize);
    }
    resize(sizeHint());
    // Must follow the geometry calls, since the swatch images are drawn at the current widget
    // sizes. The flat layout is only a starting state, even for a gradient line; reload applies
    // the line's real mode.
    updateTextColorProperty(0);
}

TextFillControls::~TextFillControls() = default;

QSize TextFillControls::sizeHint() const {
    return {kTextColourControlsWidth, 3 * kRowStep + kAngleSize + 4};
}

// Looks the button up by its angle in degrees. Values outside the table, such as 45 or 360, give
// null, so callers have to check.
TextSwatchButton* TextFillControls::angleButton(int angle) const {
    for (int i = 0; i < 4; ++i) {
        if (kAngles[i] == angle) {
            return angles_[i];
        }
    }
    return nullptr;
}

// The titles are fitted as one group before anything is placed beside them. The second well and
// the angle buttons take part even while hidden, because switching to gradient only shows them and
// does no layout.
void TextFillControls::fitTitles() {
    FitTitleGroup({colorTitle_, opacity_->titleLabel(), angleTitle_});
    opacity_->fitSlider();
    PlaceAfterTitle(colorTitle_, {color1_, swatch_, color2_});
    PlaceAfterTitle(angleTitle_, {angles_[0], angles_[1], angles_[2], angles_[3]});
}

// Without a line the widgets keep what they last showed.
void TextFillControls::reload() {
    if (SubtitleDailogPropertyMgrWrapper* line = host_.dialogue()) {
        updateTextColorProperty(line->colorMode());
    }
}

// Redraws all four buttons, since each shows the current colour pair at its own angle and the mark
// may have moved from one to another. The colours come from the caller, while the chosen angle is
// read from the line. A stored angle outside the four marks none of them.
void TextFillControls::updateGradientAngleButton(const QColor& c1, const QColor& c2) {
    SubtitleDailogPropertyMgrWrapper* line = host_.dialogue();
    const int chosen = line != nullptr ? line->gdtAngle() : 0;
    const QSize size = angles_[0]->size();
    for (int i = 0; i < 4; ++i) {
        angles_[i]->setImage(TextSwatchPainter::createGradientImage(
            size, c1, c2, kAngles[i], kAngles[i] == chosen, 8, devicePixelRatioF()));
    }
}

// Switches the panel between its two layouts and then fills it from the line. Any mode other than
// 0 counts as gradient. The mode is taken from the argument and not from the line, so a caller
// that changes the mode must write it to the line first, or the opacity row's callbacks would work
// on the other mode's value.
void TextFillControls::updateTextColorProperty(int mode) {
    SubtitleDailogPropertyMgrWrapper* line = host_.dialogue();
    const bool gradient = mode != 0;
    flat_->setChecked(!gradient);
    gradient_->setChecked(gradient);
    color1_->setVisible(true);
    swatch_->setVisible(true);
    color2_->setVisible(gradient);
    angleTitle_->setVisible(gradient);
    for (TextSwatchButton* button : angles_) {
        button->setVisible(gradient);
    }
    // The checks and visibility above are valid without a line; only the colours and the opacity
    // need one.
    if (line == nullptr) {
        return;
    }
    const QSize size = swatch_->size();
    if (gradient) {
        const QColor start = line->gdtStartColorNS();
        const QColor stop = line->gdtStopColorNS();
        updateGradientAngleButton(start, stop);
        color1_->setColor(start);
        color2_->setColor(stop);
        // The swatch previews the two colours at angle 0 whatever the line's angle is; the
        // direction is shown by the angle buttons.
        ShowImage(swatch_, TextSwatchPainter::createGradientImage(size, start, stop, 0, false, 0,
                                                                  devicePixelRatioF()));
        opacity_->show(line->gdtOpacity());
    } else {
        const QColor fill = line->fillColorNS();
        color1_->setColor(fill);
        ShowImage(swatch_, TextSwatchPainter::createColorImage(size, fill, devicePixelRatioF()));
        opacity_->show(line->fillOpacity());
    }
}

void TextFillControls::onTextColorTypeAction(QAbstractButton* sender) {
    SubtitleDailogPropertyMgrWrapper* line = host_.dialogue();
    if (line == nullptr) {
        return;
    }
    const int mode = sender == flat_ ? 0 : 1;
    // The mode is already set, so no step is made. Qt has just toggled the clicked button, though:
    // clicking Solid on a flat line unchecks it, and these calls check it again.
    if (line->colorMode() == mode) {
        flat_->setChecked(sender == flat_);
        gradient_->setChecked(mode == 1);
        return;
    }
    // The write is enclosed by beginChange and endChange so that it counts as one step. The other
    // handlers keep the same order, with the repaint and the refresh after endChange.
    host_.beginChange();
    line->setColorMode(mode);
    host_.endChange();
    updateTextColorProperty(mode);
    host_.refresh();
}

// The first well has two meanings: the start colour of a gradient or the colour of a flat fill.
// The line's current mode decides which property is written, and the other keeps its value.
void TextFillControls::onTextColor1Action() {
    SubtitleDailogPropertyMgrWrapper* line = host_.dialogue();
    if (line == nullptr) {
        return;
    }
    const QColor c = color1_->getColor();
    const QSize size = swatch_->size();
    if (line->colorMode() != 0) {
        host_.beginChange();
        line->setGdtStartColorNS(c);
        host_.endChange();
        // The swatch and the angle buttons need both ends of the gradient, so the unchanged one is
        // fetched from the line.
        const QColor stop = line->gdtStopColorNS();
        ShowImage(swatch_,
                  TextSwatchPainter::createGradientImage(size, c, stop, 0, false, 0, devicePixelRatioF()));
        updateGradientAngleButton(c, stop);
    } else {
        host_.beginChange();
        line->setFillColorNS(c);
        host_.endChange();
        ShowImage(swatch_, TextSwatchPainter::createColorImage(size, c, devicePixelRatioF()));
    }
    host_.refresh();
}

// The mirror of the first well's gradient branch: the stop colour is written and the start colour
// is read for the preview. A flat line has no use for this well, so the call returns without a
// step.
void TextFillControls::onTextColor2Action() {
    SubtitleDailogPropertyMgrWrapper* line = host_.dialogue();
    if (line == nullptr || line->colorMode() != 1) {
        return;
    }
    const QColor c = color2_->getColor();
    host_.beginChange();
    line->setGdtStopColorNS(c);
    host_.endChange();
    const QColor start = line->gdtStartColorNS();
    ShowImage(swatch_, TextSwatchPainter::createGradientImage(swatch_->size(), start, c, 0, false, 0,
                                                              devicePixelRatioF()));
    updateGradientAngleButton(start, c);
    host_.refresh();
}

void TextFillControls::onTextAngleAction(QAbstractButton* sender) {
    SubtitleDailogPropertyMgrWrapper* line = host_.dialogue();
    if (line == nullptr || sender == nullptr) {
        return;
    }
    const int angle = sender->property("tag").toInt();
    // Choosing the current angle again makes no step and no refresh.
    if (angle == line->gdtAngle()) {
        return;
    }
    host_.beginChange();
    line->setGdtAngle(angle);
    host_.endChange();
    // All four buttons are redrawn so that the old mark disappears along with the new one
    // appearing. The swatch is left alone because it does not depend on the angle.
    updateGradientAngleButton(line->gdtStartColorNS(), line->gdtStopColorNS());
    host_.refresh();
}

// ---- border ----

TextBorderControls::TextBorderControls(TextEditHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    setObjectName(QStringLiteral("TextBorderControls"));
    state_ = new QCheckBox(LocalizedString(QStringLiteral("Border")), this);
    state_->setObjectName(QStringLiteral("borderState"));
    // Qt changes the check state before it sends clicked, so the handler reads the new state from
    // the box.
    connect(state_, &QCheckBox::clicked, this, [this] { onBorderEnableClickAction(); });
    colorTitle_ = Title(QStringLiteral("Color"), "bdColorTitleLabel", this);
    well_ = Well("borderColor", this);
    swatch_ = Swatch("borderColorImage", this);
    connect(well_, &QAbstractButton::clicked, this, [this] { onBorderColorAction(); });
    // The three number rows differ only in names, initial value and the pair of line members they
    // are bound to, so Percent builds each of them with the range 0 to 100.
    opacity_ =
        std::make_unique<TextValueControl>(host,
                                           Percent(QStringLiteral("bdOpacity"), QStringLiteral("Opacity"),
                                                   100, &SubtitleDailogPropertyMgrWrapper::borderOpacity,
                                                   &SubtitleDailogPropertyMgrWrapper::setBorderOpacity),
                                           this);
    size_ = std::make_unique<TextValueControl>(host,
                                               Percent(QStringLiteral("bdSize"), QStringLiteral("Size"), 0,
                                                       &SubtitleDailogPropertyMgrWrapper::borderSize,
                                                       &SubtitleDailogPropertyMgrWrapper::setBorderSize),
                                               this);
    blur_ = std::make_unique<TextValueControl>(host,
                                               Percent(QStringLiteral("bdBlur"), QStringLiteral("Blur"), 0,
                                                       &SubtitleDailogPropertyMgrWrapper::borderBlur,
                                                       &SubtitleDailogPropertyMgrWrapper::setBorderBlur),
                                               this);

    state_->setGeometry(0, 0, 160, kTextColourControlsRowHeight);
    colorTitle_->setGeometry(0, kRowStep, kTitleWidth, kWellHeight);
    well_->setGeometry(kTitleWidth + 8, kRowStep, kWellWidth, kWellHeight);
    swatch_->setGeometry(kTitleWidth + 8 + kWellWidth + 8, kRowStep, kWellWidth, kWellHeight);
    opacity_->placeRow(2 * kRowStep, kTitleWidth, kTextColourControlsWidth);
    size_->placeRow(3 * kRowStep, kTitleWidth, kTextColourControlsWidth);
    blur_->placeRow(4 * kRowStep, kTitleWidth, kTextColourControlsWidth);
    resize(sizeHint());
}

TextBorderControls::~TextBorderControls() = default;

QSize TextBorderControls::sizeHint() const {
    // Five rows: the switch, the colour and three number rows, 5 * 30 = 150.
    return {kTextColourControlsWidth, 5 * kRowStep};
}

void TextBorderControls::fitTitles() {
    FitTitleGroup({colorTitle_, opacity_->titleLabel(), size_->titleLabel(), blur_->titleLabel()});
    for (TextValueControl* row : {opacity_.get(), size_.get(), blur_.get()}) {
        row->fitSlider();
    }
    PlaceAfterTitle(colorTitle_, {well_, swatch_});
}

// Dims or revives everything governed by the switch. The checkbox itself is not touched, otherwise
// a border that is off could not be turned on again. The values stay visible, and nothing is
// written to the line.
void TextBorderControls::updateBorderUI(bool on) {
    well_->setEnabled(on);
    swatch_->setEnabled(on);
    const QColor caption = TextCaptionColor(on);
    SetTextColor(colorTitle_, caption);
    for (TextValueControl* row : {opacity_.get(), size_.get(), blur_.get()}) {
        row->setControlsEnabled(on);
        SetTextColor(row->titleLabel(), caption);
        SetTextColor(row->field(), caption);
    }
}

// Loads colour and numbers even when the border is off, so the stored values show dimmed and are
// in place when it is switched on. The enabled state is applied last, after all rows have been
// filled.
void TextBorderControls::reload() {
    SubtitleDailogPropertyMgrWrapper* line = host_.dialogue();
    if (line == nullptr) {
        return;
    }
    const bool on = line->isBorderEnabled();
    state_->setChecked(on);
    const QColor colour = line->borderColorNS();
    well_->setColor(colour);
    ShowImage(swatch_, TextSwatchPainter::createColorImage(swatch_->size(), colour, devicePixelRatioF()));
    opacity_->load();
    size_->load();
    blur_->load();
    updateBorderUI(on);
}

void TextBorderControls::onBorderEnableClickAction() {
    SubtitleDailogPropertyMgrWrapper* line = host_.dialogue();
    if (line == nullptr) {
        return;
    }
    const bool on = state_->isChecked();
    // The line already agrees with the box, so there is nothing to record and no step is made.
    if (line->isBorderEnabled() == on) {
        return;
    }
    host_.beginChange();
    line->setBorderEnable(on);
    host_.endChange();
    // Only the enabled look changes here; the rows are not loaded again, as the switch does not
    // alter their values.
    updateBorderUI(on);
    host_.refresh();
}

// Writes the colour without comparing it with the stored one, so picking the same colour again is
// also a step. The swatch is painted from the picked colour.
void TextBorderControls::onBorderColorAction() {
    SubtitleDailogPropertyMgrWrapper* line = host_.dialogue();
    if (line == nullptr) {
        return;
    }
    const QColor c = well_->getColor();
    host_.beginChange();
    line->setBorderColorNS(c);
    host_.endChange();
    ShowImage(swatch_, TextSwatchPainter::createColorImage(swatch_->size(), c, devicePixelRatioF()));
    host_.refresh();
}

// ---- shadow ----

TextShadowControls::TextShadowControls(TextEditHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    setObjectName(QStringLiteral("TextShadowControls"));
    state_ = new QCheckBox(LocalizedString(QStringLiteral("Shadow")), this);
    state_->setObjectName(QStringLiteral("shadowState"));
    connect(state_, &QCheckBox::clicked, this, [this] { onShadowEnableClickAction(); });
    colorTitle_ = Title(QStringLiteral("Color"), "sdColorLabel", this);
    well_ = Well("shadowColor", this);
    swatch_ = Swatch("shadowColorImage", this);
    connect(well_, &QAbstractButton::clicked, this, [this] { onShadowColorAction(); });
    typeTitle_ = Title(QStringLiteral("Direction"), "sdTypeLabel", this);
    for (int type = 0; type < 9; ++type) {
        auto* button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(kShadowTypeNames[type]));
        button->setCheckable(true);
        // The buttons are independent for Qt, which allows none to be on. An exclusive group would
        // not let reload clear the last checked one when the stored direction matches no button.
        button->setAutoExclusive(false);
        button->setFocusPolicy(Qt::NoFocus);
        button->setStyleSheet(ToggleStyle());
        // The direction number travels with the button and is what onShadowTypeAction stores.
        button->setProperty("tag", type);
        connect(button, &QPushButton::clicked, this, [this, button] { onShadowTypeAction(button); });
        types_[type] = button;
    }
    opacity_ =
        std::make_unique<TextValueControl>(host,
                                           Percent(QStringLiteral("sdOpacity"), QStringLiteral("Opacity"),
                                                   100, &SubtitleDailogPropertyMgrWrapper::shadowOpacity,
                                                   &SubtitleDailogPropertyMgrWrapper::setShadowOpacity),
                                           this);
    opacity_->titleLabel()->setObjectName(QStringLiteral("sdOpacityLabel"));
    distance_ =
        std::make_unique<TextValueControl>(host,
                                           Percent(QStringLiteral("sdDist"), QStringLiteral("Distance"), 0,
                                                   &SubtitleDailogPropertyMgrWrapper::shadowDist,
                                                   &SubtitleDailogPropertyMgrWrapper::setShadowDist),
                                           this);
    distance_->titleLabel()->setObjectName(QStringLiteral("sdDistLabel"));

    state_->setGeometry(0, 0, 160, kTextColourControlsRowHeight);
    colorTitle_->setGeometry(0, kRowStep, kTitleWidth, kWellHeight);
    well_->setGeometry(kTitleWidth + 8, kRowStep, kWellWidth, kWellHeight);
    swatch_->setGeometry(kTitleWidth + 8 + kWellWidth + 8, kRowStep, kWellWidth, kWellHeight);
    const int gridTop = 2 * kRowStep;
    typeTitle_->setGeometry(0, gridTop, kTitleWidth, kTextColourControlsRowHeight);
    for (int type = 0; type < 9; ++type) {
        // Three columns, filled row by row without gaps. Type 5 lands in column 2 of row 1, at x =
        // 94 + 40 = 134 and y = 60 + 20 = 80.
        types_[type]->setGeometry(kTitleWidth + 8 + (type % 3) * kShadowTypeSize,
                                  gridTop + (type / 3) * kShadowTypeSize, kShadowTypeSize, kShadowTypeSize);
    }
    // The grid takes the place of two ordinary rows and ends at 120; after a gap of 8 the number
    // rows start at 128 and 158.
    const int rowsTop = gridTop + 3 * kShadowTypeSize + 8;
    opacity_->placeRow(rowsTop, kTitleWidth, kTextColourControlsWidth);
    distance_->placeRow(rowsTop + kRowStep, kTitleWidth, kTextColourControlsWidth);
    resize(sizeHint());
}

TextShadowControls::~TextShadowControls() = default;

QSize TextShadowControls::sizeHint() const {
    // Repeats the constructor's arithmetic: 60 for the first two rows, 60 for the grid, 8 for the
    // gap and 60 for the number rows, 188 in all. A change to the layout has to be made in both
    // places.
    return {kTextColourControlsWidth, 2 * kRowStep + 3 * kShadowTypeSize + 8 + 2 * kRowStep};
}

// Gives null for a number outside 0 to 8 instead of reading past the array.
QPushButton* TextShadowControls::typeButton(int type) const {
    return type >= 0 && type < 9 ? types_[type] : nullptr;
}

void TextShadowControls::fitTitles() {
    FitTitleGroup({colorTitle_, typeTitle_, opacity_->titleLabel(), distance_->titleLabel()});
    opacity_->fitSlider();
    distance_->fitSlider();
    PlaceAfterTitle(colorTitle_, {well_, swatch_});
}

// Works like the border's counterpart and also disables the nine direction buttons. Their check
// marks are kept, so the chosen direction is still there when the shadow is switched on again.
void TextShadowControls::updateShadowUI(bool on) {
    well_->setEnabled(on);
    swatch_->setEnabled(on);
    for (QPushButton* button : types_) {
        button->setEnabled(on);
    }
    const QColor caption = TextCaptionColor(on);
    SetTextColor(colorTitle_, caption);
    SetTextColor(typeTitle_, caption);
    for (TextValueControl* row : {opacity_.get(), distance_.get()}) {
        row->setControlsEnabled(on);
        SetTextColor(row->titleLabel(), caption);
        SetTextColor(row->field(), caption);
    }
}

void TextShadowControls::reload() {
    SubtitleDailogPropertyMgrWrapper* line = host_.dialogue();
    if (line == nullptr) {
        return;
    }
    // A stored direction outside the nine has no button: none is shown on.
    const int type = line->shadowType();
    // Sets every button, not just the chosen one, because nothing else would clear the mark left
    // by the line shown before.
    for (int i = 0; i < 9; ++i) {
        types_[i]->setChecked(i == type);
    }
    const bool on = line->isShadowEnabled();
    state_->setChecked(on);
    const QColor colour = line->shadowColorNS();
    well_->setColor(colour);
    opacity_->load();
    distance_->load();
    ShowImage(swatch_, TextSwatchPainter::createColorImage(swatch_->size(), colour, devicePixelRatioF()));
    // Comes after the rows are loaded, so the enabled state follows the line's switch whatever
    // loading did.
    updateShadowUI(on);
}

void TextShadowControls::onShadowEnableClickAction() {
    SubtitleDailogPropertyMgrWrapper* line = host_.dialogue();
    if (line == nullptr) {
        return;
    }
    const bool on = state_->isChecked();
    // The box and the line agree already, so the click adds no step.
    if (line->isShadowEnabled() == on) {
        return;
    }
    host_.beginChange();
    line->setShadowEnable(on);
    host_.endChange();
    updateShadowUI(on);
    host_.refresh();
}

// Like the border colour, this makes a step for each pick, even of an unchanged colour. The
// shadow's opacity is a separate property and is not written here.
void TextShadowControls::onShadowColorAction() {
    SubtitleDailogPropertyMgrWrapper* line = host_.dialogue();
    if (line == nullptr) {
        return;
    }
    const QColor c = well_->getColor();
    host_.beginChange();
    line->setShadowColorNS(c);
    host_.endChange();
    ShowImage(swatch_, TextSwatchPainter::createColorImage(swatch_->size(), c, devicePixelRatioF()));
    host_.refresh();
}

void TextShadowControls::onShadowTypeAction(QAbstractButton* sender) {
    SubtitleDailogPropertyMgrWrapper* line = host_.dialogue();
    if (line == nullptr || sender == nullptr) {
        return;
    }
    // Always a step, also for the direction already chosen.
    for (QPushButton* button : types_) {
        const bool chosen = button == sender;
        // Leaves just the clicked button on. This also repairs the case where it was on before: Qt
        // has switched it off by then, and this switches it back.
        button->setChecked(chosen);
        // The sender matches one button of the nine, so the loop writes the direction once, in a
        // single step. The refresh waits until all the marks are right.
        if (chosen) {
            const int type = button->property("tag").toInt();
            host_.beginChange();
            line->setShadowType(type);
            host_.endChange();
        }
    }
    host_.refresh();
}
