/*
 * Builds the small panel that edits one key frame's crop rectangle, and passes each user change to
 * the property wrapper as it happens. The owner sets the wrapper and the key frame's time first
 * and then calls setupUIParams, because the call in the constructor still finds no wrapper and
 * fills nothing. From then on control goes in a circle: a pop-up choice or a field change calls a
 * setter of the wrapper, and the fields concerned are then read back from it. The panel thus shows
 * what the wrapper made of a request, not what was typed.
 */
#include "subeditors/motion/CameraFrameViewController.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <cmath>
#include <limits>

#include "bridge/VideoPropertyMgrWrapper.h"
#include "util/Localize.h"
#include "util/TLWRange.h"

namespace {

// The panel's fixed layout (points, y down).
constexpr int kWidth = 280;
// The sum of the rows below: 8 above the ratio box, its 30, a gap of 6, 76 for the coordinates and
// 8 at the bottom.
constexpr int kHeight = 128;
constexpr QRect kAspectBox(10, 8, 260, 30);
constexpr QRect kCoordinates(10, 44, 260, 76);

// A range is a start and a length, so location 50 with length 200 limits the field to 50..250. The
// limits go in before the value, which therefore belongs to the new range and not to that of an
// earlier refresh.
void ApplyRange(LStepperField* field, const TLWRange& range, double value) {
    field->setMinValue(range.location);
    field->setMaxValue(range.location + range.length);
    field->setDoubleValue(value);
}

}  // namespace

QString CameraFrameViewController::RatioTitle(int tag) {
    static const char* const kTitles[kRatioCount] = {"Original Ratio", "16:9",   "4:3",    "1:1", "3:4",
                                                     "9:16",           "1.85:1", "2.35:1", "3:5", "5.8 inch",
                                                     "Custom Ratio"};
    if (tag < 0 || tag >= kRatioCount) {
        return {};
    }
    const QString title = QString::fromLatin1(kTitles[tag]);
    // Tags 0, 9 and 10 contain words and are looked up; the others are plain figures that read the
    // same in every language.
    return tag == 0 || tag == 9 || tag == 10 ? LocalizedString(title) : title;
}

CameraFrameViewController::CameraFrameViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CameraFrameViewController"));
    buildView();
    setupUIParams();
}

CameraFrameViewController::~CameraFrameViewController() = default;

void CameraFrameViewController::buildView() {
    resize(kWidth, kHeight);
    aspectBox_ = new QFrame(this);
    aspectBox_->setObjectName(QStringLiteral("aspectBox"));
    aspectBox_->setGeometry(kAspectBox);
    aspectLabel_ = new QLabel(QStringLiteral("Aspect Ratio:"), aspectBox_);
    aspectLabel_->setObjectName(QStringLiteral("aspectLabel"));
    aspectLabel_->move(0, 6);
    aspectPopup_ = new QComboBox(aspectBox_);
    aspectPopup_->setObjectName(QStringLiteral("aspectPopup"));
    aspectPopup_->setGeometry(90, 3, 170, 24);

    // The ratio row: the caption fitted to its text, the pop-up filling the rest of the box.
    LocalizeTextField(aspectLabel_);
    aspectLabel_->adjustSize();
    // The pop-up starts 5 after the caption and ends at the box's right edge: a caption 80 wide
    // puts it at x 85 with a width of 260 - 80 - 5 = 175.
    const int labelRight = aspectLabel_->x() + aspectLabel_->width();
    aspectPopup_->setGeometry(labelRight + 5, aspectPopup_->y(), aspectBox_->width() - labelRight - 5,
                              aspectPopup_->height());
    aspectPopup_->clear();
    for (int tag = 0; tag < kRatioCount; ++tag) {
        // The tag is kept as item data, so setupUIParams and onAspectPopupChanged work with ratio
        // modes and do not depend on the translated titles.
        aspectPopup_->addItem(RatioTitle(tag), tag);
    }
    // The activated signal comes from a user's choice only; setCurrentIndex in setupUIParams does
    // not raise it, so showing a key frame never writes a ratio back.
    connect(aspectPopup_, &QComboBox::activated, this, [this](int) { onAspectPopupChanged(); });

    auto* coordinates = new QWidget(this);
    coordinates->setObjectName(QStringLiteral("coordinates"));
    coordinates->setGeometry(kCoordinates);
    static const char* const kCaptions[4] = {"X", "Y", "W", "H"};
    static const char* const kNames[4] = {"xStepperField", "yStepperField", "wStepperField", "hStepperField"};
    for (int i = 0; i < 4; ++i) {
        // Two columns 130 apart and two rows 40 apart: X and Y on the first row, W and H on the
        // second.
        const int column = i % 2;
        const int row = i / 2;
        auto* caption = new QLabel(QString::fromLatin1(kCaptions[i]), coordinates);
        caption->setGeometry(column * 130, row * 40 + 6, 20, 20);
        auto* field = new LStepperField(QRect(column * 130 + 22, row * 40 + 4, 100, 24), coordinates);
        field->setObjectName(QString::fromLatin1(kNames[i]));
        field->setStepValue(1.0);
        // A typed fraction stays in the field; the wrapper receives whole pixels.
        field->setStepperFieldFormat(QStringLiteral("%.1f"));
        field->setDelegate(this);
        fields_[i] = field;
    }
    LocalizeTextFieldsInView(coordinates, false);
}

void CameraFrameViewController::setupUIParams() {
    if (propertyMgr_ != nullptr) {
        const int ratio = propertyMgr_->getSelectedCropRatio(curNodeTime_);
        const int index = aspectPopup_->findData(ratio);
        // A mode that has no item leaves the pop-up on its present choice.
        if (index >= 0) {
            aspectPopup_->setCurrentIndex(index);
        }
    }
    updateCoordinateValue();
}

void CameraFrameViewController::refreshPosition() {
    if (propertyMgr_ == nullptr) {
        return;
    }
    TLWRange xRange;
    TLWRange yRange;
    // The wrapper gives the centre together with the range it may take at this key frame, so value
    // and limits come from the same moment.
    const QPointF centre = propertyMgr_->cropPos(curNodeTime_, &xRange, &yRange);
    ApplyRange(fields_[0], xRange, centre.x());
    ApplyRange(fields_[1], yRange, centre.y());
}

void CameraFrameViewController::refreshSize() {
    if (propertyMgr_ == nullptr) {
        return;
    }
    TLWRange widthRange;
    TLWRange heightRange;
    const QSizeF size = propertyMgr_->cropSize(curNodeTime_, &widthRange, &heightRange);
    ApplyRange(fields_[2], widthRange, size.width());
    ApplyRange(fields_[3], heightRange, size.height());
}

void CameraFrameViewController::updateCoordinateValue() {
    refreshPosition();
    refreshSize();
}

void CameraFrameViewController::onAspectPopupChanged() {
    if (propertyMgr_ == nullptr || aspectPopup_->currentIndex() < 0) {
        return;
    }
    propertyMgr_->setCropRatio(curNodeTime_, aspectPopup_->currentData().toInt());
    // A new ratio can alter the rectangle as a whole, so all four fields are read again.
    updateCoordinateValue();
}

void CameraFrameViewController::stepperFieldValueDidChanged(LStepperField* field) {
    if (propertyMgr_ == nullptr) {
        return;
    }
    // Whole pixels; a key frame's size has no upper limit, so a huge entry is held to what an int holds.
    const auto whole = [](const LStepperField* f) {
        // Rounds towards zero: 12.7 becomes 12 and -3.9 becomes -3. The limits are tested before
        // the cast, because converting a double outside the int range is undefined; the negated
        // test also catches NaN, which becomes the lowest int.
        const double value = std::trunc(f->doubleValue());
        if (!(value > static_cast<double>(std::numeric_limits<int>::min()))) {
            return std::numeric_limits<int>::min();
        }
        return value < static_cast<double>(std::numeric_limits<int>::max()) ? static_cast<int>(value)
                                                                            : std::numeric_limits<int>::max();
    };
    if (field == fields_[0] || field == fields_[1]) {
        // The centre is set as a pair, so a change in one field sends the other field's present
        // value along with it.
        propertyMgr_->setCrop(curNodeTime_, whole(fields_[0]), whole(fields_[1]));
        refreshPosition();
    } else if (field == fields_[2]) {
        // Both size fields are read back afterwards, so they also show what the wrapper did to the
        // height.
        propertyMgr_->setCropWidth(curNodeTime_, whole(fields_[2]));
        refreshSize();
    } else if (field == fields_[3]) {
        propertyMgr_->setCropHeight(curNodeTime_, whole(fields_[3]));
        refreshSize();
    }
}
