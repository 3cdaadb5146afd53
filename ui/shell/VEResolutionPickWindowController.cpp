/*
 * Lets the user choose a canvas size, frame rate and background colour in a modal dialog, and
 * holds a smaller dialog for a custom canvas size. The size comes either from a grid of presets or
 * from two editable combos, and the custom check box decides which of them counts. Grid clicks,
 * the check box and the initial state meet in selectPreset, which keeps grid, title, combos and
 * check box in step. The helpers in ResolutionPick do the parsing, limiting and wording without
 * touching widgets. ResolutionPickerWindow::pick runs the dialog and reads the result from it once
 * the modal run is over.
 */
#include "shell/VEResolutionPickWindowController.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "bridge/VideoEditorAppWrapper.h"
#include "controls/JCocoaColorPanel.h"
#include "controls/LSegmentControl.h"
#include "controls/ModalRunner.h"
#include "util/DNLogger.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"

namespace ResolutionPick {

// The greatest common divisor by Euclid's method, signs ignored. For 1920 and 1080 the remainders
// are 840, 240, 120 and 0, so the result is 120. With one zero it gives the other number, and with
// two zeros it gives 0, which callers must not divide by.
long CalRatio(long a, long b) {
    a = std::labs(a);
    b = std::labs(b);
    while (b != 0) {
        const long rest = a % b;
        a = b;
        b = rest;
    }
    return a;
}

// Limits in long before narrowing to int, so a large typed number cannot wrap: 50 gives 100 and
// 9000 gives 8000.
int ClampDimension(long value) {
    return static_cast<int>(std::clamp<long>(value, 100, 8000));
}

// "1280 x 720" reads 1280, steps from index 4 to 7 and reads 720. If either number is missing,
// zero or negative, the whole result is 1920 x 1080, not just the bad half.
QSize ParseResolution(const QString& text) {
    // An integer, three characters skipped (" x "), an integer.
    int i = 0;
    const auto readInteger = [&text, &i]() -> long {
        while (i < text.size() && text[i].isSpace()) {
            ++i;
        }
        const int start = i;
        if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
            ++i;
        }
        // At most nine characters, sign included, are read, so the value always fits the int casts
        // at the end.
        while (i < text.size() && text[i].isDigit() && i - start < 9) {
            ++i;
        }
        bool ok = false;
        const long value = text.mid(start, i - start).toLong(&ok);
        // No digits, or a sign alone, fails to convert and counts as 0, which leads to the default
        // size.
        return ok ? value : 0;
    };
    const long width = readInteger();
    // The separator is skipped by length, not by content, so it has to be exactly three
    // characters.
    i += 3;
    const long height = readInteger();
    if (width <= 0 || height <= 0) {
        return QSize(1920, 1080);
    }
    return QSize(static_cast<int>(width), static_cast<int>(height));
}

// Widths and heights go into one list for both combos, largest first, with duplicates dropped by
// the set: 1920 x 1080 and 1080 x 1920 together give just 1920 and 1080.
QList<int> ComboValues(const QList<QVariantMap>& presets) {
    std::set<int, std::greater<>> values;
    for (const QVariantMap& preset : presets) {
        values.insert(preset.value(QStringLiteral("width")).toInt());
        values.insert(preset.value(QStringLiteral("height")).toInt());
    }
    return QList<int>(values.begin(), values.end());
}

// The first exact match, or -1. Orientation counts: 1080 x 1920 does not match 1920 x 1080.
int PresetIndex(const QList<QVariantMap>& presets, QSize size) {
    for (int i = 0; i < presets.size(); ++i) {
        if (presets[i].value(QStringLiteral("width")).toInt() == size.width() &&
            presets[i].value(QStringLiteral("height")).toInt() == size.height()) {
            return i;
        }
    }
    return -1;
}

namespace {
// Whole numbers lose their decimals, so 16.0 reads "16" while 2.35 stays "2.35".
QString Number(const QVariant& value) {
    const double number = value.toDouble();
    return number == static_cast<long>(number) ? QString::number(static_cast<long>(number)) : QString::number(number);
}
}  // namespace

QString PresetTitle(const QVariantMap& preset) {
    const QString tag = preset.value(QStringLiteral("tag")).toString();
    const QStringList values{Number(preset.value("width")), Number(preset.value("height")),
                             Number(preset.value("ratio_w")), Number(preset.value("ratio_h"))};
    if (!tag.isEmpty()) {
        // All five texts go into one arg call, which replaces the markers in a single pass; a tag
        // that contains "%1" would therefore stay as it is.
        return LocalizedString(QStringLiteral("Resolution : %1 x %2 (%3 : %4) %5"))
            .arg(values[0], values[1], values[2], values[3], tag);
    }
    return LocalizedString(QStringLiteral("Resolution : %1 x %2 (%3 : %4)")).arg(values[0], values[1], values[2], values[3]);
}

// The title for any size: a preset's own title if one matches, else a reduced ratio, else a
// decimal one.
QString CustomTitle(const QList<QVariantMap>& presets, QSize size) {
    const int preset = PresetIndex(presets, size);
    if (preset >= 0) {
        return PresetTitle(presets[preset]);
    }
    const long w = size.width();
    const long h = size.height();
    const long g = CalRatio(w, h);
    // 1000 x 500 has the divisor 500 and reads 2 : 1. For 1366 x 768 the divisor is 2 and the
    // second part would be 384, over 100, so it falls through to the decimal form. The test g > 0
    // prevents a division by zero for an empty size.
    if (g > 0 && h / g <= 100) {
        return LocalizedString(QStringLiteral("Resolution : %1 x %2 (%3 : %4)"))
            .arg(w)
            .arg(h)
            .arg(w / g)
            .arg(h / g);
    }
    // The ratio relative to a height of 1.0, with two decimals: 1366 x 768 reads 1.78 : 1.0. A
    // height of 0 gives 0.00 instead of a division by zero.
    return LocalizedString(QStringLiteral("Resolution : %1 x %2 (%3 : %4)"))
        .arg(w)
        .arg(h)
        .arg(QString::number(h > 0 ? static_cast<double>(w) / h : 0.0, 'f', 2))
        .arg(QStringLiteral("1.0"));
}

// The preset's tag if it has one, otherwise the height as text: "720" for an untagged 1280 x 720.
QString SizeTag(const QList<QVariantMap>& presets, QSize size) {
    const int preset = PresetIndex(presets, size);
    if (preset >= 0) {
        const QString tag = presets[preset].value(QStringLiteral("tag")).toString();
        if (!tag.isEmpty()) {
            return tag;
        }
    }
    return QString::number(size.height());
}

// The usual rates plus the project's own, kept in order without duplicates: 29 gives 24, 25, 29,
// 30, 50, 60. A rate of 0 or less adds nothing.
QList<int> FrameRates(int projectRate) {
    QList<int> rates{24, 25, 30, 50, 60};
    if (projectRate > 0 && !rates.contains(projectRate)) {
        rates.push_back(projectRate);
        std::sort(rates.begin(), rates.end());
    }
    return rates;
}

}  // namespace ResolutionPick

using namespace ResolutionPick;

namespace {

// The menu shows the colours in this order; the strings are parsed by NSColorFromHex.
const char* const kPresetColours[] = {"0x000000", "0xFF0000", "0x00FF00", "0x0000FF", "0xFFFF00", "0x00FFFF", "0xFF8000"};

// A menu row showing one colour, as wide as the colour well and 22 points high.
class ColourRow : public QWidget {
public:
    ColourRow(const QColor& colour, int width, QWidget* parent) : QWidget(parent), colour_(colour) {
        // At least 30 wide, so that the colour bar, inset by 4 on either side, stays visible
        // beside a narrow well.
        setFixedSize(std::max(width, 30), 22);
    }
    QColor colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect().adjusted(4, 3, -4, -3), colour_);
    }

private:
    QColor colour_;
};

}  // namespace

// Uses the preset's named picture when there is one, scaled to fit; otherwise draws a rounded
// screen outline on a transparent pixmap of the asked size.
QPixmap ResolutionPresetIcon(const QVariantMap& preset, QSize size) {
    const QPixmap named = NamedImage(preset.value(QStringLiteral("icon")).toString());
    if (!named.isNull()) {
        return named.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // No picture of that name: a screen of the preset's ratio.
    double ratioW = preset.value(QStringLiteral("ratio_w")).toDouble();
    double ratioH = preset.value(QStringLiteral("ratio_h")).toDouble();
    // Without a usable ratio the pixel size serves as one; the lower limit of 1 keeps both sides
    // above zero for the scaling below.
    if (ratioW <= 0.0 || ratioH <= 0.0) {
        ratioW = std::max(1, preset.value(QStringLiteral("width")).toInt());
        ratioH = std::max(1, preset.value(QStringLiteral("height")).toInt());
    }
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A margin of 4 on every side. In a 100 x 50 icon a 16:9 screen gets 92 x 42 to fit in and
    // becomes about 74.7 x 42, centred.
    const QSizeF room(std::max(1, size.width() - 8), std::max(1, size.height() - 8));
    const QSizeF screen = QSizeF(ratioW, ratioH).scaled(room, Qt::KeepAspectRatio);
    const QRectF frame((size.width() - screen.width()) / 2.0, (size.height() - screen.height()) / 2.0, screen.width(),
                       screen.height());
    painter.setPen(QPen(NSColorFromHex(QStringLiteral("0xd9d9d9")), 2.0));
    painter.setBrush(NSColorFromHex(QStringLiteral("0x3d3d3d")));
    // Moved in by 1, half the pen's width, so that the outline is not cut off at the edge.
    painter.drawRoundedRect(frame.adjusted(1, 1, -1, -1), 3, 3);
    return pixmap;
}

VEResolutionPickItem::VEResolutionPickItem(QObject* parent) : MouseTrackingCollectionViewItem(parent) {
    setObjectName(QString::fromLatin1(kIdentifier));
}

// Texts and picture are prepared once here, so paint has no lookup or parsing of the preset to do.
// The picture is made for the nominal cell size; paint fits it to the real frame.
void VEResolutionPickItem::setRepresentedObject(const QVariantMap& preset) {
    resolutionLabel_ = QStringLiteral("%1 x %2").arg(Number(preset.value("width")), Number(preset.value("height")));
    resolutionRatioLabel_ = QStringLiteral("%1 x %2").arg(Number(preset.value("ratio_w")), Number(preset.value("ratio_h")));
    image_ = ResolutionPresetIcon(preset, ImageRect(QRectF(0, 0, kWidth, kHeight)).size().toSize());
}

// setRepresentedObject has to follow before the next paint, since it is what fills the two texts
// again.
void VEResolutionPickItem::prepareForReuse() {
    resolutionLabel_.clear();
    resolutionRatioLabel_.clear();
}

// Selection wins over hover: a selected cell stays blue under the pointer.
QColor VEResolutionPickItem::backgroundColour() const {
    if (isSelected()) {
        return NSColorFromHex(QStringLiteral("0x2a6fd6"));
    }
    return NSColorFromHex(isEntered() ? QStringLiteral("0x3a3a3a") : QStringLiteral("0x262626"));
}

// Used both for making the icon and for painting it, so a change here moves the two text lines as
// well, which hang from its bottom edge.
QRectF VEResolutionPickItem::ImageRect(const QRectF& frame) {
    return {frame.left() + 20.0, frame.top() + 8.0, frame.width() - 40.0, 50.0};
}

void VEResolutionPickItem::setSelected(bool selected) {
    MouseTrackingCollectionViewItem::setSelected(selected);
    // A cell may be changed while it is in no view; then there is nothing to repaint.
    if (collectionView() != nullptr) {
        collectionView()->viewport()->update();
    }
}

void VEResolutionPickItem::setEntered(bool entered) {
    MouseTrackingCollectionViewItem::setEntered(entered);
    if (collectionView() != nullptr) {
        collectionView()->viewport()->update();
    }
}

void VEResolutionPickItem::paint(QPainter& painter, const QRectF& frame) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(backgroundColour());
    painter.drawRoundedRect(frame.adjusted(2, 2, -2, -2), 5, 5);
    const QRectF picture = ImageRect(frame);
    if (!image_.isNull()) {
        // Keeps the ratio and centres the result, since the real frame may differ from the size
        // the icon was made for.
        const QSizeF fitted = QSizeF(image_.size()).scaled(picture.size(), Qt::KeepAspectRatio);
        painter.drawPixmap(QRectF(picture.center().x() - fitted.width() / 2.0, picture.center().y() - fitted.height() / 2.0,
                                  fitted.width(), fitted.height()),
                           image_, QRectF(image_.rect()));
    }
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(NSColorFromHex(QStringLiteral("0xebebeb")));
    const double line = 15.0;
    painter.drawText(QRectF(frame.left(), picture.bottom() + 4.0, frame.width(), line), Qt::AlignCenter, resolutionLabel_);
    painter.setPen(NSColorFromHex(QStringLiteral("0x999999")));
    painter.drawText(QRectF(frame.left(), picture.bottom() + 4.0 + line, frame.width(), line), Qt::AlignCenter,
                     resolutionRatioLabel_);
    painter.restore();
}

VEResolutionPickWindowController::VEResolutionPickWindowController(const ResolutionPicker::Input& input, QWidget* parent)
    : QDialog(parent),
      initialRes_(input.size),
      initColor_(input.color.isValid() ? input.color : QColor(Qt::black)),
      initFPS_(input.fps),
      presets_(VideoEditorAppWrapper::buildinResolutions(1)),
      color_(initColor_) {
    setObjectName(QStringLiteral("VEResolutionPickWindowController"));
    setWindowTitle(QString());
    grid_ = new MouseTrackingCollectionView(this);
    grid_->setObjectName(QStringLiteral("resolutionCollectionView"));
    grid_->setAllowsMultipleSelection(false);
    // Four cells to a row, three rows.
    grid_->setMinimumSize(static_cast<int>(4 * VEResolutionPickItem::kWidth) + 40,
                          static_cast<int>(3 * VEResolutionPickItem::kHeight) + 40);
    // The delegate has to be set before reloadData, as the number, size and content of the cells
    // come from this object, which answers from presets_.
    grid_->setCollectionDelegate(this);
    grid_->reloadData();
    customCheckButton_ = new QCheckBox(QStringLiteral("Custom"), this);
    customCheckButton_->setObjectName(QStringLiteral("customCheckButton"));
    widthNameLabel_ = new QLabel(QStringLiteral("Width"), this);
    heightNameLabel_ = new QLabel(QStringLiteral("Height"), this);
    widthComboBox_ = new QComboBox(this);
    heightComboBox_ = new QComboBox(this);
    for (QComboBox* combo : {widthComboBox_, heightComboBox_}) {
        combo->setEditable(true);
        // Typed sizes stay in the edit field and are not added to the list.
        combo->setInsertPolicy(QComboBox::NoInsert);
        // The validator only keeps the input numeric and short; the limits of 100 and 8000 are
        // applied when editing ends.
        combo->lineEdit()->setValidator(new QIntValidator(0, 99999, combo));
        for (int value : ComboValues(presets_)) {
            combo->addItem(QString::number(value));
        }
    }
    widthComboBox_->setObjectName(QStringLiteral("widthComboBox"));
    heightComboBox_->setObjectName(QStringLiteral("heightComboBox"));
    widthComboBox_->setEditText(QStringLiteral("1920"));
    heightComboBox_->setEditText(QStringLiteral("1080"));
    fpsPopup_ = new QComboBox(this);
    fpsPopup_->setObjectName(QStringLiteral("fpsPopup"));
    // The project's own rate is among the items if it is positive, so the lookup further down
    // finds it.
    for (int rate : FrameRates(initFPS_)) {
        fpsPopup_->addItem(QString::number(rate));
    }
    colorWell_ = new QPushButton(this);
    colorWell_->setObjectName(QStringLiteral("colorWell"));
    colorWell_->setFixedSize(60, 30);
    colorMenu_ = new QMenu(colorWell_);
    colorWell_->setMenu(colorMenu_);
    resolutionTitleLabel_ = new QLabel(this);
    resolutionTitleLabel_->setObjectName(QStringLiteral("resolutionTitleLabel"));
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    saveButton_ = new QPushButton(QStringLiteral("Save"), this);
    saveButton_->setDefault(true);

    auto* column = new QVBoxLayout(this);
    column->addWidget(resolutionTitleLabel_);
    column->addWidget(grid_, 1);
    auto* custom = new QHBoxLayout;
    custom->addWidget(customCheckButton_);
    custom->addWidget(widthNameLabel_);
    custom->addWidget(widthComboBox_);
    custom->addWidget(heightNameLabel_);
    custom->addWidget(heightComboBox_);
    custom->addStretch(1);
    column->addLayout(custom);
    auto* more = new QHBoxLayout;
    more->addWidget(new QLabel(QStringLiteral("Frame Rate"), this));
    more->addWidget(fpsPopup_);
    more->addWidget(new QLabel(QStringLiteral("Background"), this));
    more->addWidget(colorWell_);
    more->addStretch(1);
    more->addWidget(cancelButton_);
    more->addWidget(saveButton_);
    column->addLayout(more);

    connect(saveButton_, &QPushButton::clicked, this, &VEResolutionPickWindowController::saveResolution);
    connect(cancelButton_, &QPushButton::clicked, this, &VEResolutionPickWindowController::canceSave);
    connect(customCheckButton_, &QCheckBox::clicked, this, &VEResolutionPickWindowController::customCheckButtonClicked);
    for (QComboBox* combo : {widthComboBox_, heightComboBox_}) {
        // Title updates follow typing only in custom mode; in preset mode selectPreset writes the
        // title itself.
        connect(combo, &QComboBox::editTextChanged, this, [this] {
            if (customCheckButton_->isChecked()) {
                customResolutionSelectionDidChange();
            }
        });
        // The combo is captured because both fields share this handler, which must know which text
        // to limit.
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this, [this, combo] { controlTextDidEndEditing(combo); });
    }

    // The initial state: the preset equal to the size, else the custom size.
    const int preset = PresetIndex(presets_, initialRes_);
    if (preset >= 0) {
        selectPreset(preset);
    } else {
        // setChecked does not emit clicked, so the handler is called directly at the end of the
        // constructor. The box is checked before the combos are filled, so their change signals
        // already update the title.
        customCheckButton_->setChecked(true);
        widthComboBox_->setEditText(QString::number(initialRes_.width()));
        heightComboBox_->setEditText(QString::number(initialRes_.height()));
    }
    const int rate = fpsPopup_->findText(QString::number(initFPS_));
    if (rate >= 0) {
        fpsPopup_->setCurrentIndex(rate);
    }
    setColor(initColor_);
    LocalizeControlsInView(this, true);
    // Brings grid, title and enabled state in line with the check box; it comes after the
    // localizing pass, so the composed title is what remains.
    customCheckButtonClicked();
}

// The results are read after this call, by pick.
void VEResolutionPickWindowController::showWindow() {
    setWindowModality(Qt::ApplicationModal);
    CurrentModalRunner().runModal(*this);
}

void VEResolutionPickWindowController::saveResolution() {
    // Set before accept, so the flag is already right when the dialog closes; changedSomething
    // reports nothing without it.
    saveAndQuit_ = true;
    accept();
}

void VEResolutionPickWindowController::canceSave() {
    saveAndQuit_ = false;
    reject();
}

// False after a cancel whatever was edited, and also after a save that leaves size, colour and
// rate equal to the input.
bool VEResolutionPickWindowController::changedSomething() const {
    if (!saveAndQuit_) {
        return false;
    }
    return videoSize() != initialRes_ || color_ != initColor_ || videoFPS() != initFPS_;
}

// The size is always within 100 to 8000 on both sides, even if a typed text has not been limited
// yet. With no preset chosen the default QSize of -1 x -1 becomes 100 x 100.
QSize VEResolutionPickWindowController::videoSize() const {
    QSize size;
    if (customCheckButton_->isChecked()) {
        size = QSize(widthComboBox_->currentText().toInt(), heightComboBox_->currentText().toInt());
    } else if (lastPreset_ >= 0) {
        size = QSize(presets_[lastPreset_].value("width").toInt(), presets_[lastPreset_].value("height").toInt());
    }
    return QSize(ClampDimension(size.width()), ClampDimension(size.height()));
}

QString VEResolutionPickWindowController::videoSizeTag() const {
    return SizeTag(presets_, videoSize());
}

int VEResolutionPickWindowController::videoFPS() const {
    return fpsPopup_->currentText().toInt();
}

// Checking the box clears the grid and hands the size to the combos. Unchecking returns to the
// preset equal to the initial size, not to the one picked last; if none matches, index 2 is asked
// for.
void VEResolutionPickWindowController::customCheckButtonClicked() {
    if (customCheckButton_->isChecked()) {
        grid_->deselectAll();
        updateCustomWidgetsState();
        customResolutionSelectionDidChange();
        return;
    }
    const int preset = PresetIndex(presets_, initialRes_);
    selectPreset(preset >= 0 ? preset : 2);
}

// The single way to make a preset current. An index out of range changes nothing, so lastPreset_
// stays valid.
void VEResolutionPickWindowController::selectPreset(int index) {
    if (index < 0 || index >= presets_.size()) {
        return;
    }
    lastPreset_ = index;
    // After a click in the grid the cell is already selected and this is skipped. Otherwise the
    // flag makes didSelectItems ignore a report of this change, which would call back into this
    // method.
    if (selectedPresetIndex() != index) {
        selectingPreset_ = true;
        grid_->setSelectionIndexPaths({CVIndexPath{0, index}});
        selectingPreset_ = false;
    }
    const QVariantMap& preset = presets_[index];
    resolutionTitleLabel_->setText(PresetTitle(preset));
    {
        // While blocked, the combos send no editTextChanged. The custom box may still be checked
        // here, and the handler would then rebuild the title halfway, with the new width and the
        // old height.
        const QSignalBlocker width(widthComboBox_);
        const QSignalBlocker height(heightComboBox_);
        widthComboBox_->setEditText(QString::number(preset.value("width").toInt()));
        heightComboBox_->setEditText(QString::number(preset.value("height").toInt()));
    }
    customCheckButton_->setChecked(false);
    updateCustomWidgetsState();
}

// The grid allows one selected cell, so the first path is the selection; -1 means none.
int VEResolutionPickWindowController::selectedPresetIndex() const {
    const std::set<CVIndexPath> paths = grid_->selectionIndexPaths();
    return paths.empty() ? -1 : paths.begin()->item;
}

int VEResolutionPickWindowController::numberOfItemsInSection(MouseTrackingCollectionView*, int) {
    return static_cast<int>(presets_.size());
}

std::unique_ptr<MouseTrackingCollectionViewItem> VEResolutionPickWindowController::itemForIndexPath(
    MouseTrackingCollectionView*, CVIndexPath path) {
    // A path outside the presets gives no cell; otherwise a new one is made and its ownership
    // passes to the view.
    if (path.item < 0 || path.item >= presets_.size()) {
        return nullptr;
    }
    auto item = std::make_unique<VEResolutionPickItem>();
    item->setRepresentedObject(presets_[path.item]);
    return item;
}

std::optional<QSizeF> VEResolutionPickWindowController::itemSizeForSection(MouseTrackingCollectionView*, int) {
    return QSizeF(VEResolutionPickItem::kWidth, VEResolutionPickItem::kHeight);
}

void VEResolutionPickWindowController::didSelectItems(MouseTrackingCollectionView*, const std::set<CVIndexPath>& paths) {
    // Skips changes made by selectPreset itself and an empty set, whose first element must not be
    // read.
    if (selectingPreset_ || paths.empty()) {
        return;
    }
    // The grid's choice: its size, the combos showing it, the custom box unchecked.
    selectPreset(paths.begin()->item);
}

void VEResolutionPickWindowController::updateCustomWidgetsState() {
    const bool custom = customCheckButton_->isChecked();
    const QColor text = NSColorFromHex(custom ? QStringLiteral("0x999999") : QStringLiteral("0x4d4d4d"));
    for (QWidget* widget : std::initializer_list<QWidget*>{widthNameLabel_, heightNameLabel_, widthComboBox_, heightComboBox_}) {
        // Starts from the widget's own palette, so roles other than the three text colours are
        // kept.
        QPalette palette = widget->palette();
        // The disabled group is set too; otherwise a disabled field would show the style's grey
        // instead of the chosen one.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::WindowText, text);
            palette.setColor(group, QPalette::Text, text);
            palette.setColor(group, QPalette::ButtonText, text);
        }
        widget->setPalette(palette);
    }
    widthComboBox_->setEnabled(custom);
    heightComboBox_->setEnabled(custom);
}

// Works on the text as typed, before any limiting, so the title can show 50 until the field is
// left and the value becomes 100.
void VEResolutionPickWindowController::customResolutionSelectionDidChange() {
    const QSize size = ResolutionPick::ParseResolution(widthComboBox_->currentText() + QStringLiteral(" x ") + heightComboBox_->currentText());
    resolutionTitleLabel_->setText(CustomTitle(presets_, size));
}

void VEResolutionPickWindowController::controlTextDidEndEditing(QComboBox* combo) {
    if (combo != widthComboBox_ && combo != heightComboBox_) {
        return;
    }
    // For example 99999 becomes 8000 and 50 becomes 100.
    const int value = ClampDimension(combo->currentText().toLong());
    combo->setEditText(QString::number(value));
    if (customCheckButton_->isChecked()) {
        // Needed even when the limited number equals the typed one: the text then does not change
        // and no signal refreshes the title.
        customResolutionSelectionDidChange();
    }
}

// Changes after construction go through here, which keeps the stored value, the well's look and
// the menu together.
void VEResolutionPickWindowController::setColor(const QColor& color) {
    color_ = color;
    colorWell_->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid #666; }").arg(color.name()));
    configureMenuWithCurrentColor();
}

void VEResolutionPickWindowController::configureMenuWithCurrentColor() {
    colorMenu_->clear();
    for (const char* hex : kPresetColours) {
        auto* row = new QWidgetAction(colorMenu_);
        row->setDefaultWidget(new ColourRow(NSColorFromHex(QString::fromLatin1(hex)), colorWell_->width(), colorMenu_));
        // The colour travels in the action's data; menuItemAction tells a colour row from "Other"
        // by it.
        row->setData(NSColorFromHex(QString::fromLatin1(hex)));
        connect(row, &QAction::triggered, this, [this, row] { menuItemAction(row); });
        colorMenu_->addAction(row);
    }
    colorMenu_->addSeparator();
    // Carries no data on purpose of the test in menuItemAction, which then opens the dialog.
    QAction* other = colorMenu_->addAction(LocalizedString(QStringLiteral("Other")));
    other->setObjectName(QStringLiteral("otherColour"));
    connect(other, &QAction::triggered, this, [this, other] { menuItemAction(other); });
}

void VEResolutionPickWindowController::menuItemAction(QAction* item) {
    DNRoughLog("Item clicked: %s", item->text().toUtf8().constData());
    colorMenu_->hide();
    if (item->data().canConvert<QColor>() && item->data().value<QColor>().isValid()) {
        setColor(item->data().value<QColor>());
        return;
    }
    // "Other": the colour dialog, starting at the well's colour.
    const std::optional<QColor> chosen = panel_ ? panel_(this, color_) : CurrentColorChooser().chooseColor(color_);
    if (chosen && chosen->isValid()) {
        setColor(*chosen);
    }
}

// The dialog lives on the stack, so its values are copied out before it is destroyed. They are
// filled in after a cancel as well, so a caller must look at changedSomething before using them.
ResolutionPicker::Choice ResolutionPickerWindow::pick(QWidget* sender, const Input& input) {
    VEResolutionPickWindowController window(input, sender != nullptr ? sender->window() : nullptr);
    // Must come before showWindow, which does not return until the modal run ends.
    window.setColorPanel(panel_);
    window.showWindow();
    Choice choice;
    choice.changedSomething = window.changedSomething();
    choice.videoSize = window.videoSize();
    choice.videoSizeTag = window.videoSizeTag();
    choice.videoFPS = window.videoFPS();
    choice.backgroundColor = window.backgroundColor();
    return choice;
}

// ---- custom canvas size ----

CustomCanvasSizeWindowController::CustomCanvasSizeWindowController(QWidget* parent)
    : QDialog(parent), widthField_(new QLineEdit(this)), heightField_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("CustomCanvasSizeWindowController"));
    widthField_->setObjectName(QStringLiteral("widthField"));
    heightField_->setObjectName(QStringLiteral("heightField"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Return in either field confirms.
    ok->setDefault(true);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Width"), this), 0, 0);
    grid->addWidget(widthField_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Height"), this), 1, 0);
    grid->addWidget(heightField_, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    grid->addLayout(buttons, 2, 0, 1, 2);
    connect(ok, &QPushButton::clicked, this, &CustomCanvasSizeWindowController::confirmCustom);
    connect(cancel, &QPushButton::clicked, this, &CustomCanvasSizeWindowController::cancelCustom);
    LocalizeControlsInView(this, true);
}

// A 300 x 200 window over a frame at (100, 100) of 800 x 600 lands at (350, 300). A window larger
// than the frame sticks out on both sides.
QRect CustomCanvasSizeWindowController::CentredFrame(const QRect& on, const QSize& size) {
    return QRect(on.x() + (on.width() - size.width()) / 2, on.y() + (on.height() - size.height()) / 2, size.width(),
                 size.height());
}

void CustomCanvasSizeWindowController::showWindow(QWidget* window) {
    // The layout's final size is needed before centring, which uses size(). Without a window to
    // centre on, no position is set here.
    adjustSize();
    if (window != nullptr) {
        setGeometry(CentredFrame(window->frameGeometry(), size()));
    }
    setWindowModality(Qt::ApplicationModal);
    CurrentModalRunner().runModal(*this);
}

void CustomCanvasSizeWindowController::confirmCustom() {
    // Mended: the numbers are kept inside the canvas sizes the editor handles.
    customSizeString_ = QStringLiteral("%1x%2")
                            .arg(ResolutionPick::ClampDimension(widthField_->text().trimmed().toLong()))
                            .arg(ResolutionPick::ClampDimension(heightField_->text().trimmed().toLong()));
    accept();
}

void CustomCanvasSizeWindowController::cancelCustom() {
    // An unset string, not an empty one, marks a cancel, and it also drops the result of an
    // earlier run.
    customSizeString_.reset();
    reject();
}
