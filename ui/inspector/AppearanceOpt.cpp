/*
 * Fills two inspector modules from the selected clip and sends the user's edits back. In the
 * first, reloadParams() copies title, thumbnail, colour and media summary from the property
 * wrapper into the widgets, while typing and colour picking write straight to that wrapper. The
 * media summary is built by finding a library node for the clip and running a localised format
 * through FormatNumbers(). The media path found on reload is kept in infoPath_, which decides
 * later whether a click on the information button opens something. Fold and reset requests go to
 * the enclosing panel, looked up through the parent widgets. The second module just posts a
 * notification.
 */
#include "inspector/AppearanceOpt.h"

#include "controls/TitleColorButtons.h"
#include "inspector/MediaAttFoldViewController.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

#include "bridge/PropertyMgrBaseWrapper.h"
#include "bridgeviews/MediaInfoWndController.h"
#include "controls/JCocoaColorWell.h"
#include "controls/UiHelpers.h"
#include "inspector/InspectorModuleTable.h"
#include "library/AppNodes.h"
#include "model/BlockResource.h"
#include "timeline/TimelineClipData.h"
#include "util/Localize.h"
#include "util/NotificationCenter.h"

namespace {

// The static lives inside the function, so it is built on first use and shared by the modules of
// the process. It starts empty, which popoverMediaInfo() takes as the sign to open the window
// itself.
AppearanceOpt::MediaInfoOpener& Opener() {
    static AppearanceOpt::MediaInfoOpener opener;
    return opener;
}

// The library node of the clip's media: the application's own node when the clip is one of the
// timeline's clip objects, else a node over the block's resource.
std::shared_ptr<ILibraryNode> NodeOf(TimelineClipMirror* clip, bool audio) {
    // The cast gives null for another kind of clip object, and mediaNode() may have nothing to
    // give; both cases fall through to the resource. `clip` itself must not be null, because it is
    // dereferenced below; AppearanceInfoTitle() checks that first.
    if (auto* data = qobject_cast<TimelineClipData*>(clip)) {
        if (std::shared_ptr<ILibraryNode> node = data->mediaNode()) {
            return node;
        }
    }
    // A clip whose pointer is null or not a BlockResource ends up with a null resource here, and
    // so with no node and no title.
    auto* block = dynamic_cast<BlockResource*>(clip->c_pointer());
    Resource* resource = block != nullptr ? block->GetResource() : nullptr;
    if (resource == nullptr) {
        return nullptr;
    }
    if (audio) {
        return std::make_shared<AppAudioNode>(resource);
    }
    return std::make_shared<AppMediaNode>(resource);
}

}  // namespace

// Works in one pass: `i` stands on the percent sign while `j` scans ahead to the conversion
// letter, and `next` counts the values used. "(%.f x %.f)" with 1920 and 1080 gives "(1920 x
// 1080)".
QString FormatNumbers(const QString& format, const std::vector<double>& values) {
    QString out;
    size_t next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        // Tested before the flags are scanned, so that "%%" gives one percent sign and uses up no
        // value.
        if (i + 1 < format.size() && format[i + 1] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        // %[flags][width][.precision][l]conversion
        qsizetype j = i + 1;
        // Flags and width are scanned to find the conversion letter but have no effect on the
        // result: "%5d" with 7 gives "7", without padding.
        while (j < format.size() && QStringLiteral("-+ #0").contains(format[j])) {
            ++j;
        }
        while (j < format.size() && format[j].isDigit()) {
            ++j;
        }
        // -1 records that no precision was written. "%f" then gets six decimals, "%.f" stops at 0
        // and "%.2f" reaches 2.
        int precision = -1;
        if (j < format.size() && format[j] == QLatin1Char('.')) {
            ++j;
            precision = 0;
            while (j < format.size() && format[j].isDigit()) {
                precision = precision * 10 + format[j].digitValue();
                ++j;
            }
        }
        while (j < format.size() && format[j] == QLatin1Char('l')) {
            ++j;
        }
        // A conversion that can't be filled is copied with its letter and takes no value, so "%s
        // %d" with 5 gives "%s 5". If the format ends before a letter, `j` is already at the end
        // and the extra character is left out of the copy.
        if (j >= format.size() || next >= values.size() ||
            !(format[j] == QLatin1Char('f') || format[j] == QLatin1Char('d'))) {
            out += format.mid(i, j - i + (j < format.size() ? 1 : 0));
            i = j;
            continue;
        }
        const double value = values[next++];
        // The two conversions treat fractions differently: 127.6 gives "128" through "%.f" but
        // "127" through "%ld". Truncation is toward zero, so -2.9 gives "-2".
        if (format[j] == QLatin1Char('f')) {
            out += QString::number(value, 'f', precision < 0 ? 6 : precision);
        } else {
            out += QString::number(static_cast<long long>(std::trunc(value)));
        }
        // Leaves `i` on the conversion letter; the loop's own increment then steps past it.
        i = j;
    }
    return out;
}

// `path` is written just before a title is returned. On the early returns it keeps the caller's
// value, so a caller should look at the title before using the path.
QString AppearanceInfoTitle(TimelineClipMirror* clip, QString* path) {
    if (clip == nullptr) {
        return {};
    }
    const int kind = clip->clipKind();
    const bool picture = kind == CLIP_KIND_IMAGE || kind == CLIP_KIND_FREEZE_FRAME;
    const bool video = kind == CLIP_KIND_VIDEO || kind == CLIP_KIND_VIDEO_OVERLAY;
    const bool audio = kind == CLIP_KIND_AUDIO;
    if (!picture && !video && !audio) {
        return {};
    }
    // This shared pointer keeps the node alive while the raw pointers cast from it below are in
    // use.
    const std::shared_ptr<ILibraryNode> node = NodeOf(clip, audio);
    QString title;
    QString file;
    // The node's type picks the branch, not the clip's kind alone, because a clip can bring its
    // own node. A null node fails both casts and ends in the empty title.
    if (auto* audioNode = dynamic_cast<AppAudioNode*>(node.get())) {
        // The braces hold one value per conversion, in the order of the format. A bitrate of
        // 128000 is divided by 1000 and shows as "128 Kbps".
        title = FormatNumbers(LocalizedString(QStringLiteral("Information: Channel (%ld), Bitrate (%.f Kbps) ")),
                              {static_cast<double>(audioNode->channels()), audioNode->audioBitrate() / 1000.0});
        file = audioNode->filePath();
    } else if (auto* mediaNode = dynamic_cast<AppMediaNode*>(node.get())) {
        const QSizeF size = mediaNode->resolution();
        if (picture) {
            title = FormatNumbers(LocalizedString(QStringLiteral("Information: Resolution(%.f x %.f) ")),
                                  {size.width(), size.height()});
        } else if (video) {
            // The frame rate keeps two decimals, so 29.97 is not shown as 30, while width and
            // height are rounded to whole numbers.
            title = FormatNumbers(LocalizedString(QStringLiteral("Information: Resolution(%.f x %.f), FPS (%.2f) ")),
                                  {size.width(), size.height(), mediaNode->framerate()});
        } else {
            // Reached by an audio clip whose node is a media node: its sound is summed up, not its
            // picture.
            title = FormatNumbers(LocalizedString(QStringLiteral("Information: Channel (%ld), Bitrate (%.f Kbps) ")),
                                  {static_cast<double>(mediaNode->channels()), mediaNode->audioBitrate() / 1000.0});
        }
        file = mediaNode->filePath();
    } else {
        return {};
    }
    if (path != nullptr) {
        *path = file;
    }
    return title;
}

// Lays the body out in three columns: the thumbnail takes two rows on the left, with title and
// colour well beside it and the information button below those. The fold and reset buttons have a
// row of their own across the full width. Widgets are parented to disclosedView() or to the button
// row, so Qt deletes them with their parent.
AppearanceOpt::AppearanceOpt(QWidget* parent)
    : StackDiscloseViewController(MODULE_APPEARANCE, QStringLiteral("Appearance"), parent) {
    auto* grid = new QGridLayout(disclosedView());
    grid->setContentsMargins(12, 4, 12, 0);
    grid->setHorizontalSpacing(8);
    thumb_ = new QLabel(disclosedView());
    thumb_->setObjectName(QStringLiteral("thumbImageView"));
    thumb_->setFixedSize(64, 36);
    thumb_->setAlignment(Qt::AlignCenter);
    grid->addWidget(thumb_, 0, 0, 2, 1);
    labelField_ = new QLineEdit(disclosedView());
    labelField_->setObjectName(QStringLiteral("labelField"));
    grid->addWidget(labelField_, 0, 1);
    colorWell_ = new JCocoaColorWell(disclosedView());
    colorWell_->setObjectName(QStringLiteral("backgroundColorButton"));
    colorWell_->setFixedSize(36, 22);
    grid->addWidget(colorWell_, 0, 2);
    infoBtn_ = new QPushButton(disclosedView());
    infoBtn_->setObjectName(QStringLiteral("infoBtn"));
    infoBtn_->setFlat(true);
    grid->addWidget(infoBtn_, 1, 1, 1, 2, Qt::AlignLeft);
    // The title column takes the spare width; the thumbnail and the colour well have fixed sizes.
    grid->setColumnStretch(1, 1);
    auto* buttonRow = new QWidget(disclosedView());
    buttonRow->setObjectName(QStringLiteral("appearanceButtonRow"));
    auto* buttons = new QHBoxLayout(buttonRow);
    buttons->setContentsMargins(0, 2, 0, 2);
    foldExpandButton_ = new MouseOverSwitchButton(buttonRow);
    foldExpandButton_->setObjectName(QStringLiteral("foldExpandButton"));
    foldExpandButton_->setText(QStringLiteral("Expand All"));
    foldExpandButton_->setAlternateTitle(QStringLiteral("Fold All"));
    foldExpandButton_->awakeFromNib();
    resetBtn_ = new QPushButton(QStringLiteral("Reset All"), buttonRow);
    resetBtn_->setObjectName(QStringLiteral("resetBtn"));
    buttons->addWidget(foldExpandButton_);
    buttons->addWidget(resetBtn_);
    buttons->addStretch(1);
    grid->addWidget(buttonRow, 2, 0, 1, 3);
    foldExpandButton_->setState(0);
    LocalizeButtonsInView(buttonRow, true);
    // Measured after localisation, since the translated text sets the width. The wider of the
    // current text and the localised "Expand All" counts, plus 16 pixels: a text 60 wide gives a
    // minimum of 76.
    const QFontMetrics metrics(foldExpandButton_->font());
    foldExpandButton_->setMinimumSize(
        std::max(metrics.horizontalAdvance(foldExpandButton_->text()),
                 metrics.horizontalAdvance(LocalizedString(QStringLiteral("Expand All")))) + 16,
        22);

    // textEdited reports the user's typing but not setText(), so the title loaded by
    // reloadParams() does not come back as a rename.
    connect(labelField_, &QLineEdit::textEdited, this, [this] { controlTextDidChange(); });
    connect(foldExpandButton_, &QAbstractButton::clicked, this, [this] { foldExpandAction(); });
    connect(resetBtn_, &QPushButton::clicked, this, [this] { resetAction(); });
    connect(colorWell_, &QAbstractButton::clicked, this, [this] { updateBackgroundColor(); });
    connect(infoBtn_, &QPushButton::clicked, this, [this] { popoverMediaInfo(); });
    finishBody();
    disclosureNameButtonSizeToFit();
}

// Replaces the opener for the modules of the whole process, not for one instance. Passing an empty
// function brings back the normal window.
void AppearanceOpt::SetMediaInfoOpener(MediaInfoOpener opener) { Opener() = std::move(opener); }

// Walks up from the direct parent and returns the nearest match. The search runs afresh on each
// call, so no pointer to the panel has to be kept up to date when the module moves to another
// parent.
MediaAttFoldViewController* AppearanceOpt::panel() const {
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto* found = qobject_cast<MediaAttFoldViewController*>(w)) {
            return found;
        }
    }
    return nullptr;
}

// The state is flipped first and then read: from the loaded state 0, the first click gives 1 and
// asks the panel to fold. Outside a panel the switch still flips, but there is nothing to fold.
void AppearanceOpt::foldExpandAction() {
    // Each click switches the button: on folds, off opens; the panel's own button follows.
    foldExpandButton_->setState(foldExpandButton_->state() == 0 ? 1 : 0);
    const bool fold = foldExpandButton_->state() != 0;
    if (MediaAttFoldViewController* owner = panel()) {
        owner->foldOrExpandOperation(fold);
        owner->updateFoldExpandModuleButtonWithState(fold ? 1 : 0);
    }
}

// The module resets nothing itself; the request covers the panel's properties and has no effect
// outside a panel.
void AppearanceOpt::resetAction() {
    if (MediaAttFoldViewController* owner = panel()) {
        owner->resetAllPropertyAction();
    }
}

// Brings the widgets in line with the current wrapper. Without a wrapper or a clip the title and
// thumbnail are emptied, the colour well is hidden and the information button becomes a plain
// caption.
void AppearanceOpt::reloadParams() {
    const std::shared_ptr<PropertyMgrBaseWrapper>& wrapper = propertyWrapper();
    TimelineClipMirror* clip = wrapper != nullptr ? wrapper->clipData() : nullptr;
    // The whole title (the clip view shows its last path part): a typed "/" stays visible.
    const QString title = clip != nullptr ? clip->TimelineClipMirror::name() : QString();
    // setText() moves the cursor to the end and drops the selection and the field's undo history.
    // Skipping an equal text keeps them when a reload arrives while the user is typing.
    if (labelField_->text() != title) {
        labelField_->setText(title);
    }
    // The picture is fitted into the 64 x 36 label with its proportions kept: a 1920 x 1080 image
    // fills it, a square one becomes 36 x 36. A null image clears the label, so the previous
    // clip's picture does not stay.
    const QImage thumb = wrapper != nullptr ? wrapper->thumbnail() : QImage();
    thumb_->setPixmap(thumb.isNull() ? QPixmap()
                                     : QPixmap::fromImage(thumb.scaled(thumb_->size(), Qt::KeepAspectRatio,
                                                                       Qt::SmoothTransformation)));
    // True implies a non-null clip, and a clip comes from a non-null wrapper, which is why the
    // wrapper is used below without another check.
    const bool onVideoTrack = clip != nullptr && clip->track() != nullptr && clip->track()->type() == TRACK_KIND_VIDEO &&
                              clip->clipKind() != CLIP_KIND_TRANS;
    colorWell_->setVisible(onVideoTrack);
    if (onVideoTrack) {
        colorWell_->setColor(wrapper->backgroundColor());
    }
    QString path;
    const QString info = AppearanceInfoTitle(clip, &path);
    // An empty title means the path was not filled in. Clearing infoPath_ here keeps a click from
    // opening the previous clip's media.
    if (info.isEmpty()) {
        infoBtn_->setText(LocalizedString(QStringLiteral("Information:")));
        infoBtn_->setCursor(Qt::ArrowCursor);
        infoPath_.clear();
    } else {
        infoBtn_->setText(info);
        infoBtn_->setCursor(Qt::PointingHandCursor);
        infoPath_ = path;
    }
    // The text has just changed length, so the button is sized to it again.
    infoBtn_->adjustSize();
    StackDiscloseViewController::reloadParams();
}

// Runs on each change the user types, so the clip's label follows the field without waiting for
// Return.
void AppearanceOpt::controlTextDidChange() {
    if (const std::shared_ptr<PropertyMgrBaseWrapper>& wrapper = propertyWrapper()) {
        wrapper->setLabel(labelField_->text());
    }
}

// The picked colour may be held in another form such as HSV. It is converted to RGB once, and the
// same value goes to both the well and the clip, so that shown and stored colour agree.
void AppearanceOpt::updateBackgroundColor() {
    const std::shared_ptr<PropertyMgrBaseWrapper>& wrapper = propertyWrapper();
    if (wrapper == nullptr) {
        return;
    }
    const QColor colour = colorWell_->getColor().toRgb();
    colorWell_->setColor(colour);
    wrapper->setBackgroundColor(colour);
}

// Relies on the path left by the last reloadParams(). An empty one marks the plain caption, and
// the click is ignored.
void AppearanceOpt::popoverMediaInfo() {
    if (infoPath_.isEmpty()) {
        return;
    }
    if (Opener()) {
        // Calls a copy, so the opener may itself call SetMediaInfoOpener() without destroying the
        // function that is running.
        const MediaInfoOpener opener = Opener();
        opener(infoPath_, window());
        return;
    }
    if (auto controller = MediaInfoWndController::initWithMediaFilePath(infoPath_, window())) {
        controller->showWindow();
    }
}

void AppearanceOpt::disclosureNameButtonSizeToFit() { StackDiscloseViewController::disclosureNameButtonSizeToFit(); }

// ---- the audio editor button ----

AudioEditorOpt::AudioEditorOpt(QWidget* parent)
    : StackDiscloseViewController(MODULE_AUDIO_EDITOR, QStringLiteral("Audio Editor"), parent) {
    auto* grid = new QGridLayout(disclosedView());
    grid->setContentsMargins(12, 4, 12, 0);
    button_ = new QPushButton(LocalizedString(QStringLiteral("Advanced Audio Editor")), disclosedView());
    button_->setObjectName(QStringLiteral("advanceAudioEditorButton"));
    grid->addWidget(button_, 0, 0, Qt::AlignLeft);
    connect(button_, &QPushButton::clicked, this, [this] { openAudioEditor(); });
    // Follows the creation of the button, as does the sizing call below. A virtual call in a
    // constructor reaches this class's own version, and that one works on button_.
    finishBody();
    disclosureNameButtonSizeToFit();
}

// Opens nothing itself: it posts the request with the clip as sender, and an observer has to act
// on it. Without a wrapper there is no clip to name, so nothing is posted.
void AudioEditorOpt::openAudioEditor() {
    const std::shared_ptr<PropertyMgrBaseWrapper>& wrapper = propertyWrapper();
    if (wrapper == nullptr) {
        return;
    }
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kAudioEditorRequest), wrapper->clipData());
}

// The base sizes the heading first, then the button is fitted to its localised text. The null
// check lets the method run before the button exists.
void AudioEditorOpt::disclosureNameButtonSizeToFit() {
    StackDiscloseViewController::disclosureNameButtonSizeToFit();
    if (button_ != nullptr) {
        SizeToFitAndPinWidth(button_);
    }
}
