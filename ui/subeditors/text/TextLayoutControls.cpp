/*
 * Builds the group's widgets at fixed positions and ties them to the line that the host currently
 * returns. reload() carries values from the line to the widgets, and the action handlers carry
 * them back through the host's applyChange(), so each stored change is one bracketed step followed
 * by a refresh. The line is asked for anew on each call and not kept, so the group follows the
 * host when the line changes. The four sliding values are delegated to value controls, while
 * alignment and letter spacing are handled here.
 */
#include "subeditors/text/TextLayoutControls.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "bridge/SubtitleDailogPropertyMgrWrapper.h"
#include "controls/ArrowStepper.h"
#include "controls/StepSlider.h"
#include "subeditors/text/TextEditHost.h"
#include "util/Localize.h"

namespace {

constexpr int kTextLayoutControlsWidth = 320;
constexpr int kTextLayoutControlsTitleWidth = 86;
constexpr int kAlignSize = 24;
constexpr int kTextLayoutControlsRowHeight = 22;
constexpr int kFirstRowY = 82;
constexpr int kTextLayoutControlsRowStep = 30;
// Spacing values closer than this count as equal, so rounding noise does not open a change bracket
// and add an undo step.
constexpr double kSpaceEpsilon = 0.00002;

// Object names of the alignment buttons by keypad number - 1.
const char* const kAlignNames[9] = {"alignButtonLB", "alignButtonB", "alignButtonRB",
                                    "alignButtonL",  "alignButtonC", "alignButtonR",
                                    "alignButtonLT", "alignButtonT", "alignButtonRT"};

QString ButtonStyle() {
    return QStringLiteral(
        "QPushButton { background: #3a3a3a; border: 1px solid #555555; }"
        "QPushButton:checked { background: #0196ff; border: 1px solid #dfdfdf; }");
}

// The row (0 top) and column (0 left) of keypad number `n` in the grid.
int GridRow(int n) {
    // Keypad numbers grow upwards but rows grow downwards, hence the subtraction. Number 7 gives 2
    // - 6 / 3 = 0, the top row, and number 1 gives 2.
    return 2 - (n - 1) / 3;
}
int GridColumn(int n) {
    return (n - 1) % 3;
}

double Limited(double v) {
    return std::clamp(v, 0.0, 100.0);
}

// Reads with the C locale, whatever the system's number format is. Empty or unreadable text and
// infinite or NaN values become 0, so the result can be limited and compared without further
// checks.
double ReadDouble(const QString& text) {
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

}  // namespace

TextLayoutControls::TextLayoutControls(TextEditHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    setObjectName(QStringLiteral("TextLayoutControls"));
    transPositionTitle_ = new QLabel(LocalizedString(QStringLiteral("Position")), this);
    transPositionTitle_->setObjectName(QStringLiteral("transPositionTitleLabel"));
    for (int n = 1; n <= 9; ++n) {
        auto* button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(kAlignNames[n - 1]));
        button->setCheckable(true);
        // Qt must not enforce one checked button here, because reload() may need to leave all nine
        // off. The handlers set the checked states themselves.
        button->setAutoExclusive(false);
        button->setFocusPolicy(Qt::NoFocus);
        button->setProperty("tag", n);
        button->setStyleSheet(ButtonStyle());
        // clicked comes from a user's click and not from setChecked(), so reload() can set the
        // buttons without starting a change.
        connect(button, &QPushButton::clicked, this, [this, button] { onPositionAction(button); });
        align_[n - 1] = button;
    }

    TextValueMember rotate;
    rotate.entryName = QStringLiteral("rotate");
    rotate.title = QStringLiteral("Rotate");
    rotate.min = 0;
    rotate.max = 360;
    rotate.initial = 0;
    rotate.tolerance = 0.5;
    // The accessors capture nothing and are handed the line on each call, so the control's
    // description is tied to no particular line.
    rotate.get = [](const SubtitleDailogPropertyMgrWrapper& d) { return d.rotation(); };
    rotate.set = [](SubtitleDailogPropertyMgrWrapper& d, double v) { d.setRotation(v); };
    rotate_ = std::make_unique<TextValueControl>(host, rotate, this);

    TextValueMember scale;
    scale.entryName = QStringLiteral("scale");
    scale.title = QStringLiteral("Scale");
    scale.min = 10;
    scale.max = 200;
    scale.initial = 100;
    scale.tolerance = 0.5;
    scale.get = [](const SubtitleDailogPropertyMgrWrapper& d) { return d.scale(); };
    scale.set = [](SubtitleDailogPropertyMgrWrapper& d, double v) { d.setScale(v); };
    scale_ = std::make_unique<TextValueControl>(host, scale, this);

    TextValueMember x;
    x.entryName = QStringLiteral("posX");
    x.title = QStringLiteral("Position X");
    x.min = 0;
    x.max = 1;
    x.initial = 0.5;
    x.whole = false;
    x.decimals = 2;
    x.tolerance = 0.005;
    x.centreDistance = true;
    x.stepperIncrement = 0.01;
    x.get = [](const SubtitleDailogPropertyMgrWrapper& d) { return d.posX(); };
    x.set = [](SubtitleDailogPropertyMgrWrapper& d, double v) { d.setPosX(v); };
    posX_ = std::make_unique<TextValueControl>(host, x, this);

    // Copies range, decimals, tolerance and step from the horizontal position. Name, title and
    // both accessors have to be replaced, otherwise this row would edit the horizontal value.
    TextValueMember y = x;
    y.entryName = QStringLiteral("posY");
    y.title = QStringLiteral("Position Y");
    y.get = [](const SubtitleDailogPropertyMgrWrapper& d) { return d.posY(); };
    y.set = [](SubtitleDailogPropertyMgrWrapper& d, double v) { d.setPosY(v); };
    posY_ = std::make_unique<TextValueControl>(host, y, this);

    textSpaceTitle_ = new QLabel(LocalizedString(QStringLiteral("Spacing")), this);
    textSpaceTitle_->setObjectName(QStringLiteral("textSpaceTitleLabel"));
    textSpaceBox_ = new QWidget(this);
    textSpaceBox_->setObjectName(QStringLiteral("textSpaceFieldBox"));
    textSpaceField_ = new QLineEdit(textSpaceBox_);
    textSpaceField_->setObjectName(QStringLiteral("textSpaceField"));
    textSpaceField_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    textSpaceField_->setGeometry(0, 0, 54, kTextLayoutControlsRowHeight);
    // editingFinished comes on Return and also when the field loses focus, so the handler has to
    // cope with an unchanged value.
    connect(textSpaceField_, &QLineEdit::editingFinished, this, [this] { onTextSpaceAction(); });
    textSpaceStepper_ = new ArrowStepper(textSpaceBox_);
    textSpaceStepper_->setObjectName(QStringLiteral("textSpaceStepper"));
    textSpaceStepper_->setMinValue(0);
    textSpaceStepper_->setMaxValue(100);
    textSpaceStepper_->setIncrement(1);
    // The field covers 0 to 54 in the box, then 2 are left free and the stepper takes 56 to 71,
    // inside the box width of 72 set in placeControls().
    textSpaceStepper_->setGeometry(56, 0, 15, kTextLayoutControlsRowHeight);
    textSpaceStepper_->setAction([this](ArrowStepper*) { onTextSpaceStepperAction(); });

    placeControls();
    resize(sizeHint());
}

TextLayoutControls::~TextLayoutControls() = default;

QSize TextLayoutControls::sizeHint() const {
    // Four value rows and the spacing row below the grid: 82 + 5 * 30 = 232 high.
    return {kTextLayoutControlsWidth, kFirstRowY + 5 * kTextLayoutControlsRowStep};
}

void TextLayoutControls::placeControls() {
    transPositionTitle_->setGeometry(0, 0, kTextLayoutControlsTitleWidth, kTextLayoutControlsRowHeight);
    for (int n = 1; n <= 9; ++n) {
        // Number 9 lies in column 2 and row 0, so x is 86 + 8 + 48 = 142 and y is 0. The grid ends
        // at y 72, which leaves 10 before the first value row.
        align_[n - 1]->setGeometry(kTextLayoutControlsTitleWidth + 8 + GridColumn(n) * kAlignSize, GridRow(n) * kAlignSize,
                                   kAlignSize, kAlignSize);
    }
    // The value rows start at 82, 112, 142 and 172, which leaves y at 202 for the spacing row.
    int y = kFirstRowY;
    for (TextValueControl* row : {rotate_.get(), scale_.get(), posX_.get(), posY_.get()}) {
        row->placeRow(y, kTextLayoutControlsTitleWidth, kTextLayoutControlsWidth);
        y += kTextLayoutControlsRowStep;
    }
    textSpaceTitle_->setGeometry(0, y, kTextLayoutControlsTitleWidth, kTextLayoutControlsRowHeight);
    textSpaceBox_->setGeometry(kTextLayoutControlsTitleWidth + 8, y, 72, kTextLayoutControlsRowHeight);
}

void TextLayoutControls::fitTitles() {
    // The alignment grid follows its title; the lower rows keep the columns of the top row.
    FitTitleGroup({transPositionTitle_});
    const QRect title = transPositionTitle_->geometry();
    int x = title.x() + title.width() + 8;
    // The top row has to be placed first, as the other rows copy their x from it. For number 4 the
    // column is 0, so index 6 is read, which is button 7.
    for (int n : {7, 8, 9}) {
        QPushButton* top = align_[n - 1];
        top->move(x, top->y());
        x += top->width();
    }
    for (int n : {1, 2, 3, 4, 5, 6}) {
        QPushButton* below = align_[n - 1];
        below->move(align_[6 + GridColumn(n)]->x(), below->y());
    }

    // The transform titles all take the widest one's width.
    FitTitleGroup({rotate_->titleLabel(), scale_->titleLabel(), posX_->titleLabel(), posY_->titleLabel(),
                   textSpaceTitle_});
    // Runs after the titles got their common width, because the slider's room starts at the
    // title's right edge.
    for (TextValueControl* row : {rotate_.get(), scale_.get(), posX_.get(), posY_.get()}) {
        row->fitSlider();
    }
    PlaceAfterTitle(textSpaceTitle_, {textSpaceBox_});
}

QPushButton* TextLayoutControls::alignButton(int number) const {
    return number >= 1 && number <= 9 ? align_[number - 1] : nullptr;
}

void TextLayoutControls::reload() {
    SubtitleDailogPropertyMgrWrapper* line = host_.dialogue();
    if (line == nullptr) {
        return;
    }
    const int alignment = line->alignment();
    for (int i = 0; i < 9; ++i) {
        // An alignment outside 1 to 9 matches no index and leaves every button off.
        align_[i]->setChecked(alignment - 1 == i);
    }
    rotate_->load();
    scale_->load();
    posX_->load();
    posY_->load();
    const double space = line->textSpace();
    // QString::number() writes at most six significant digits, so the field can show a rounded
    // form of the stored value.
    textSpaceField_->setText(QString::number(space));
    textSpaceStepper_->setDoubleValue(space);
}

void TextLayoutControls::onPositionAction(QAbstractButton* sender) {
    SubtitleDailogPropertyMgrWrapper* line = host_.dialogue();
    if (line == nullptr || sender == nullptr) {
        return;
    }
    // A click on a checkable button has already toggled it, so clicking the active one switched it
    // off. Setting all nine again turns it back on.
    for (QPushButton* button : align_) {
        button->setChecked(button == sender);
    }
    const int number = sender->property("tag").toInt();
    // Choosing the current alignment again makes no change and so no undo step.
    if (number != line->alignment()) {
        host_.applyChange([line, number] { line->setAlignment(number); });
    }
}

void TextLayoutControls::onTextSpaceAction() {
    SubtitleDailogPropertyMgrWrapper* line = host_.dialogue();
    if (line == nullptr) {
        return;
    }
    // Typed 150 becomes 100, -3 becomes 0, and text that is no number becomes 0 too.
    const double v = Limited(ReadDouble(textSpaceField_->text()));
    if (std::fabs(v - line->textSpace()) >= kSpaceEpsilon) {
        textSpaceStepper_->setDoubleValue(v);
        // applyChange() runs the lambda before it returns, so the captured line pointer is used
        // only during this call.
        host_.applyChange([line, v] { line->setTextSpace(v); });
    }
    // Written back even when nothing was stored, so that rejected or limited input is replaced by
    // the value in force.
    textSpaceField_->setText(QString::number(v));
}

void TextLayoutControls::onTextSpaceStepperAction() {
    SubtitleDailogPropertyMgrWrapper* line = host_.dialogue();
    if (line == nullptr) {
        return;
    }
    const double a = textSpaceStepper_->doubleValue();
    const double v = Limited(a);
    if (std::fabs(a - v) >= kSpaceEpsilon) {
        textSpaceStepper_->setDoubleValue(v);
        return;
    }
    // The field is rewritten only for a real difference, and before the change is applied, so it
    // already shows the new value when the host refreshes.
    if (std::fabs(v - line->textSpace()) >= kSpaceEpsilon) {
        textSpaceField_->setText(QString::number(v));
        host_.applyChange([line, v] { line->setTextSpace(v); });
    }
}
