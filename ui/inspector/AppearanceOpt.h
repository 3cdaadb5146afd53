#pragma once
// The head of every clip panel: the clip's thumbnail, its whole title in an editable field, a colour
// well for the clip's colour (clips on the video track only, transitions excepted) and an
// information button whose title sums up the clip's media (resolution, frame rate, channels, bit
// rate) and which opens the media information window for the media's file. Renaming and recolouring
// are not undoable; they mark the project modified. A row under them offers the panel's fold/expand
// all (a switch, off when loaded) and reset all. Also the audio panel's one-button module that
// asks the editor for the audio editor ("AudioClipRequestEditNotification", the clip as sender).

#include <QString>

#include <functional>
#include <vector>

#include "inspector/StackDiscloseViewController.h"

class JCocoaColorWell;
class MediaAttFoldViewController;
class MouseOverSwitchButton;
class QLabel;
class QLineEdit;
class QPushButton;
class TimelineClipMirror;

// Fills a localised printf-style format with numbers in order: each %[flags][width][.precision]f,
// %d or %ld takes the next value (%.f rounds to a whole number, %ld truncates); "%%" is a percent
// sign; a conversion without a value, or any other, is left as it stands.
QString FormatNumbers(const QString& format, const std::vector<double>& values);

// The information title of a clip ("Information: Resolution(1920 x 1080) " and so on); empty for a
// kind that has none (the plain caption is shown then). `path` receives the media's file path.
QString AppearanceInfoTitle(TimelineClipMirror* clip, QString* path = nullptr);

class AppearanceOpt : public StackDiscloseViewController {
    Q_OBJECT
public:
    explicit AppearanceOpt(QWidget* parent = nullptr);

    void reloadParams() override;
    void disclosureNameButtonSizeToFit() override;

    // The field's edit: the clip's title becomes the text.
    void controlTextDidChange();
    void updateBackgroundColor();
    // Opens the media information window for the clip's media file (nothing for an inert caption).
    void popoverMediaInfo();

    // What opens the media information window for a path (tests record it); empty: the window.
    using MediaInfoOpener = std::function<void(const QString& path, QWidget* parent)>;
    static void SetMediaInfoOpener(MediaInfoOpener opener);

    QLabel* thumbImageView() const { return thumb_; }
    QLineEdit* labelField() const { return labelField_; }
    JCocoaColorWell* backgroundColorButton() const { return colorWell_; }
    QPushButton* infoBtn() const { return infoBtn_; }
    // Whether the information button opens the window (false: a plain caption).
    bool infoOpens() const { return !infoPath_.isEmpty(); }

    // The layout's two buttons: on folds every module of the panel (off opens them), and reset asks
    // the panel to reset all its properties.
    MouseOverSwitchButton* foldExpandButton() const { return foldExpandButton_; }
    QPushButton* resetBtn() const { return resetBtn_; }
    void foldExpandAction();
    void resetAction();

private:
    // The panel holding this module, or null.
    MediaAttFoldViewController* panel() const;

    MouseOverSwitchButton* foldExpandButton_ = nullptr;
    QPushButton* resetBtn_ = nullptr;
    QLabel* thumb_ = nullptr;
    QLineEdit* labelField_ = nullptr;
    JCocoaColorWell* colorWell_ = nullptr;
    QPushButton* infoBtn_ = nullptr;
    QString infoPath_;
};

class AudioEditorOpt : public StackDiscloseViewController {
    Q_OBJECT
public:
    static constexpr const char* kAudioEditorRequest = "AudioClipRequestEditNotification";

    explicit AudioEditorOpt(QWidget* parent = nullptr);
    void disclosureNameButtonSizeToFit() override;
    void openAudioEditor();
    QPushButton* advanceAudioEditorButton() const { return button_; }

private:
    QPushButton* button_ = nullptr;
};
