/*
 * Builds a fixed-size dialog and passes its edits on to one shared bookmark. The constructor
 * creates the views once and connects every button to performOperation, which picks the action by
 * comparing the sender's address. Loading stores the handler and the bookmark, then copies name,
 * time and colour into the views. After that a colour click writes to the bookmark immediately,
 * while the name stays in its field until Done. Frames are given from the bottom left and flipped
 * by placeFromBottom, and updateUI may run again whenever the kind changes.
 */
#include "timeline/MarkerEditorWindowController.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

#include "base/TimeText.h"
#include "controls/LColorButton.h"
#include "timeline/LTimelineRulerTag.h"
#include "timeline/TimelineBookmarkWrapper.h"
#include "util/Localize.h"

namespace {

// The pitch is 24 + 14 = 38, so seven buttons starting at x = 164 end at 164 + 6 * 38 + 24 = 416,
// inside the 500 wide window.
constexpr double kColorButtonSize = 24.0;
constexpr double kColorButtonGap = 14.0;

}  // namespace

MarkerEditorWindowController::MarkerEditorWindowController(QWidget* parent) : QDialog(parent) {
    setWindowTitle(LocalizedString(QStringLiteral("Edit Marker")));
    setFixedSize(kWindowWidth, kWindowHeight);
    // The dark appearance of the editor's windows.
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(0x26, 0x26, 0x26));
    dark.setColor(QPalette::WindowText, QColor(0xdd, 0xdd, 0xdd));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, LTimelineRulerTag::lightGrayColor());
    dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    dark.setColor(QPalette::ButtonText, QColor(0xdd, 0xdd, 0xdd));
    setPalette(dark);
    setAutoFillBackground(true);

    tagEditorView_ = new QWidget(this);  // owned by the window
    tagEditorView_->setGeometry(0, 0, kWindowWidth, kWindowHeight);
    thumbnailView_ = new QLabel(tagEditorView_);
    thumbnailView_->setScaledContents(true);
    nameLabel_ = new QLabel(LocalizedString(QStringLiteral("Name:")), tagEditorView_);
    nameField_ = new QLineEdit(tagEditorView_);
    timeLabel_ = new QLabel(LocalizedString(QStringLiteral("Time:")), tagEditorView_);
    timeValueLabel_ = new QLabel(tagEditorView_);
    commentLabel_ = new QLabel(LocalizedString(QStringLiteral("Comment:")), tagEditorView_);
    commentView_ = new QTextEdit(tagEditorView_);
    commentView_->setTextColor(LTimelineRulerTag::lightGrayColor());
    colorLabel_ = new QLabel(LocalizedString(QStringLiteral("Color:")), tagEditorView_);
    // The colour row and the two bottom buttons are placed here once, because both layouts share
    // them and updateUI does not move them.
    placeFromBottom(colorLabel_, 66, 58, 88, 17);
    for (int i = 0; i < kColorCount; ++i) {
        auto* button = new LColorButton(tagEditorView_);
        placeFromBottom(button, 164 + i * (kColorButtonSize + kColorButtonGap), 55, kColorButtonSize,
                        kColorButtonSize);
        button->updateColor(colorSchemas()[static_cast<size_t>(i)]);
        // Passing this as the context object ends the connection with the window, so the captured
        // pointers are not used after it is gone.
        connect(button, &QAbstractButton::clicked, this, [this, button] { performOperation(button); });
        // The slot in colorButtons_ must equal the index in colorSchemas(): loading and
        // updateTagColor both translate between button and colour through it.
        colorButtons_[static_cast<size_t>(i)] = button;
    }
    deleteButton_ = new QPushButton(LocalizedString(QStringLiteral("Delete")), tagEditorView_);
    placeFromBottom(deleteButton_, 20, 12, 96, 28);
    connect(deleteButton_, &QPushButton::clicked, this, [this] { performOperation(deleteButton_); });
    doneButton_ = new QPushButton(LocalizedString(QStringLiteral("Done")), tagEditorView_);
    placeFromBottom(doneButton_, kWindowWidth - 20 - 96, 12, 96, 28);
    // As the dialog's default button, Done is also pressed by Enter while the name field has the
    // focus.
    doneButton_->setDefault(true);
    connect(doneButton_, &QPushButton::clicked, this, [this] { performOperation(doneButton_); });
    // Places the remaining views; isTimelineType_ starts true, so a window not yet loaded has the
    // timeline layout.
    updateUI();
}

MarkerEditorWindowController::~MarkerEditorWindowController() = default;

const std::array<QColor, MarkerEditorWindowController::kColorCount>& MarkerEditorWindowController::colorSchemas() {
    static const std::array<QColor, kColorCount> colors = {
        LTimelineRulerTag::systemRedColor(), QColor(255, 149, 0),  QColor(255, 204, 0),
        LTimelineRulerTag::systemGreenColor(), QColor(50, 173, 230), QColor(0, 122, 255),
        QColor(175, 82, 222),
    };
    return colors;
}

void MarkerEditorWindowController::placeFromBottom(QWidget* view, double x, double y, double width, double height) {
    // Qt counts y from the top, so the top edge is the window height less the bottom offset and
    // the view's height. The colour label with y = 58 and height 17 gets the top 320 - 58 - 17 =
    // 245.
    view->setGeometry(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(kWindowHeight - y - height)),
                      static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));
}

void MarkerEditorWindowController::loadWindowWithHandler(MarkerEditorHandler* handler,
                                                         std::shared_ptr<TimelineBookmarkWrapper> tag,
                                                         bool timelineType) {
    // The kind is stored first because updateUI reads it. The two-argument overload leaves both
    // the kind and the layout as they were.
    isTimelineType_ = timelineType;
    loadWindowWithHandler(handler, std::move(tag));
    updateUI();
}

void MarkerEditorWindowController::loadWindowWithHandler(MarkerEditorHandler* handler,
                                                         std::shared_ptr<TimelineBookmarkWrapper> tag) {
    handler_ = handler;
    privateTag_ = std::move(tag);
    int found = 0;  // red when no colour matches
    if (privateTag_ != nullptr) {
        const QColor color = privateTag_->color();
        for (int i = 0; i < kColorCount; ++i) {
            // QColor equality also compares the colour's spec and alpha, so a colour that merely
            // looks the same may not match and leaves red selected.
            if (colorSchemas()[static_cast<size_t>(i)] == color) {
                found = i;
                break;
            }
        }
        const QString title = privateTag_->title();
        if (!title.isNull()) {
            nameField_->setText(title);
        }
        // The fraction is cut off, not rounded: 1234.9 ms is shown as 1234 ms.
        const auto ms = static_cast<int64_t>(std::trunc(privateTag_->time()));
        timeValueLabel_->setText(QString::fromStdString(MsToTimeString(ms)));
    }
    for (int i = 0; i < kColorCount; ++i) {
        // found is between 0 and 6 in every case, so exactly one button is on after loading, even
        // without a bookmark.
        colorButtons_[static_cast<size_t>(i)]->setState(i == found);
    }
}

void MarkerEditorWindowController::updateUI() {
    if (isTimelineType_) {
        placeFromBottom(nameLabel_, 66, 259, 88, 17);
        placeFromBottom(nameField_, 164, 258, 266, 19);
        placeFromBottom(timeLabel_, 66, 216, 88, 17);
        placeFromBottom(timeValueLabel_, 164, 216, 266, 17);
        placeFromBottom(commentLabel_, 66, 169, 88, 17);
        thumbnailView_->hide();
    } else {
        // Clip layout: the picture spans x = 34 to 150, so the name and time columns move right to
        // 185 and 284, and their fields shrink from 266 to 200 wide.
        placeFromBottom(nameLabel_, 185, 259, 88, 17);
        placeFromBottom(nameField_, 284, 258, 200, 19);
        placeFromBottom(timeLabel_, 185, 216, 88, 17);
        placeFromBottom(timeValueLabel_, 284, 216, 200, 17);
        placeFromBottom(commentLabel_, 62, 169, 88, 17);
        placeFromBottom(thumbnailView_, 34, 196, 116, 80);
        thumbnailView_->show();
    }
    // The comment area has the same frame in both layouts, below the picture and the labels.
    placeFromBottom(commentView_, 162, 98, 268, 88);
}

void MarkerEditorWindowController::setThumbnail(const QImage& image) {
    thumbnailView_->setPixmap(QPixmap::fromImage(image));
}

void MarkerEditorWindowController::performOperation(QObject* sender) {
    // The addresses are compared, so the same entry point serves clicks and direct calls. A null
    // sender matches nothing, since the constructor has set all the buttons.
    for (LColorButton* button : colorButtons_) {
        if (sender == button) {
            updateTagColor(button);
            return;
        }
    }
    if (sender == deleteButton_) {
        deleteMarker();
    } else if (sender == doneButton_) {
        doneAction();
    }
}

void MarkerEditorWindowController::updateTagColor(LColorButton* button) {
    for (LColorButton* each : colorButtons_) {
        each->setState(false);
    }
    // The button must be one of colorButtons_. For another one std::find would return end() and
    // the index would be 7, one past the last colour.
    const auto index = static_cast<size_t>(std::find(colorButtons_.begin(), colorButtons_.end(), button) -
                                           colorButtons_.begin());
    // Without a bookmark the buttons still switch, but no colour is stored.
    if (privateTag_ != nullptr) {
        privateTag_->setColor(colorSchemas()[index]);
    }
    button->setState(true);
}

void MarkerEditorWindowController::deleteMarker() {
    if (handler_ != nullptr) {
        // The handler gets a plain pointer, which may be null. privateTag_ keeps its share of the
        // bookmark during the call and after closing, so the handler may drop its own.
        handler_->performDeleteAction(privateTag_.get());
    }
    close();
}

// The title is written before the handler is told, so the handler already finds the new name in
// the bookmark. Closing the window another way leaves the old name but keeps any colour already
// chosen.
void MarkerEditorWindowController::doneAction() {
    if (privateTag_ != nullptr) {
        // Empty text is still a name; only a missing one is skipped (a line edit always has text).
        privateTag_->setTitle(nameField_->text());
    }
    if (handler_ != nullptr) {
        handler_->updateTimelineTag(privateTag_.get());
    }
    close();
}
