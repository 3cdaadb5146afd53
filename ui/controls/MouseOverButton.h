#pragma once
// A button whose look is an image per state: normal, hover (while the window is active), pressed
// (the alternate image) and disabled (when set; otherwise disabling keeps the image), with
// callbacks on pointer entry and exit.

#include <QPixmap>
#include <functional>

#include "controls/TrackingButton.h"

class MouseOverButton : public TrackingButton {
    Q_OBJECT
public:
    // The flag (ButtonFlag) of a button whose title stands beside its picture, the picture at the
    // left edge and the title kImageTitleGap after it; without it the picture is centred under the
    // title.
    static constexpr const char* kImageBesideTitle = "imageBesideTitle";
    static constexpr int kImageTitleGap = 4;

    explicit MouseOverButton(QWidget* parent = nullptr);

    // The normal image (follows every setImage).
    void setImage(const QPixmap& image);
    QPixmap normalImage() const { return normalImage_; }
    QPixmap mouseoverImage() const { return mouseoverImage_; }
    void setMouseoverImage(const QPixmap& image) { mouseoverImage_ = image; }
    QPixmap alternateImage() const { return alternateImage_; }
    void setAlternateImage(const QPixmap& image) { alternateImage_ = image; }
    QPixmap disStateImage() const { return disStateImage_; }
    void setDisStateImage(const QPixmap& image) { disStateImage_ = image; }
    std::function<void(MouseOverButton*)> enteredBlock;
    std::function<void(MouseOverButton*)> exitedBlock;

    // The image drawn now.
    QPixmap currentImage() const { return current_; }
    bool isHovering() const { return hover_; }

protected:
    unsigned trackingOptions() const override { return kTrackAlways; }
    void handleMouseEnter(QEvent* event) override;
    void handleMouseExit(QEvent* event) override;
    void handleMouseDown() override;
    void handleMouseUp() override;
    void changeEvent(QEvent* event) override;
    void handleBeforeDrawRect(QPainter& painter, const QRect& rect) override;
    bool callSupperDrawRect() const override { return false; }
    void setCurrentImage(const QPixmap& image);

private:
    void refreshImage();

    QPixmap normalImage_;
    QPixmap mouseoverImage_;
    QPixmap alternateImage_;
    QPixmap disStateImage_;
    QPixmap current_;
    bool hover_ = false;
};
