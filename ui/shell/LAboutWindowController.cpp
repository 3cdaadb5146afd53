#include "shell/LAboutWindowController.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QUrl>

#include "controls/AppInfo.h"
#include "controls/ModalRunner.h"
#include "controls/TitleColorButtons.h"
#include "controls/WebLinks.h"
#include "shell/WebService.h"
#include "util/AppBundleName.h"
#include "util/Localize.h"
#include "util/ViewConveniences.h"

namespace {

QLabel* AboutWindowControllerMakeLabel(QWidget* parent, const char* name, int pixelSize, const QColor& colour) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // Plain text keeps characters such as "<" in a name or version from being read as markup.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QPixmap DotImage() {
    QPixmap dot(6, 6);
    // A new pixmap has undefined content, so it is cleared before the circle is drawn; the corners
    // stay transparent.
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x3d, 0xa9, 0xf5));
    painter.drawEllipse(QRectF(0, 0, 6, 6));
    return dot;
}

}  // namespace

LAboutWindowController::LAboutWindowController(Facts facts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      facts_(std::move(facts)) {
    setObjectName(QStringLiteral("LAboutWindowController"));
    setModal(true);
    CloseOnCloseKey(this);
    setFixedSize(kContentWidth, kContentHeight);
    const QColor bright(0xeb, 0xeb, 0xeb);
    const QColor dim(0x9a, 0x9a, 0x9a);
    appIcon_ = AboutWindowControllerMakeLabel(this, "appIcon", 12, bright);
    appIcon_->setGeometry(40, 32, 64, 64);
    appIcon_->setPixmap(ApplicationIconPixmap(64));
    titleLabel_ = AboutWindowControllerMakeLabel(this, "titleLabel", 22, bright);
    titleLabel_->setGeometry(124, 34, 296, 28);
    versionLabel_ = AboutWindowControllerMakeLabel(this, "versionLabel", 12, dim);
    versionLabel_->setGeometry(124, 68, 296, 18);
    buildDateLabel_ = AboutWindowControllerMakeLabel(this, "buildDateLabel", 12, dim);
    buildDateLabel_->setGeometry(124, 112, 296, 18);
    dotImageView_ = AboutWindowControllerMakeLabel(this, "dotImageView", 12, dim);
    // Centred on the date's line: the label's middle is 112 + 18 / 2 = 121 and the dot's is 118 +
    // 6 / 2 = 121. setup later moves the dot sideways but keeps this height.
    dotImageView_->setGeometry(112, 118, 6, 6);
    dotImageView_->setPixmap(DotImage());
    aboutContent_ = AboutWindowControllerMakeLabel(this, "aboutContent", 12, dim);
    aboutContent_->setGeometry(40, 140, 380, 48);
    aboutContent_->setWordWrap(true);
    aboutContent_->setText(QStringLiteral("A video editor for cutting, titling and exporting your clips."));
    visitLabel_ = AboutWindowControllerMakeLabel(this, "visitLabel", 12, dim);
    visitLabel_->setGeometry(40, 198, 100, 18);
    visitLabel_->setText(QStringLiteral("Visit us at"));
    homeBtn_ = new TitleColoredButton(this);
    homeBtn_->setObjectName(QStringLiteral("homeBtn"));
    homeBtn_->setTitleColor(QColor(0x3d, 0xa9, 0xf5));
    homeBtn_->setGeometry(143, 196, 260, 22);
    feedbackButton_ = new TitleColoredButton(this);
    feedbackButton_->setObjectName(QStringLiteral("feedbackButton"));
    feedbackButton_->setTitleColor(QColor(0x3d, 0xa9, 0xf5));
    feedbackButton_->setGeometry(40, 222, 200, 22);
    feedbackButton_->setTitle(QStringLiteral("Send Feedback"));
    copyrightLabel_ = AboutWindowControllerMakeLabel(this, "copyrightLabel", 11, dim);
    copyrightLabel_->setGeometry(40, 262, 380, 18);
    connect(homeBtn_, &QAbstractButton::clicked, this, &LAboutWindowController::onClickAppHomeButton);
    connect(feedbackButton_, &QAbstractButton::clicked, this, &LAboutWindowController::onSendFeedback);
    // Has to come last, since setup uses the labels and buttons made above.
    windowDidLoad();
}

// A clock set too early cannot give a year before 2021: 1970 yields 2021, while 2030 stays 2030.
int LAboutWindowController::copyrightYear(const QDate& today) { return std::max(2021, today.year()); }

// Replaces the first "%@" and no other. For "Version: %@" and "1.2" the mark is at 9, so the
// result is the 9 characters before it, "1.2" and what follows position 11. Without a mark the
// format comes back unchanged and the value is not shown.
QString LAboutWindowController::fillPlaceholder(const QString& format, const QString& value) {
    const qsizetype at = format.indexOf(QLatin1String("%@"));
    if (at < 0) {
        return format;
    }
    return format.left(at) + value + format.mid(at + 2);
}

void LAboutWindowController::windowDidLoad() {
    // Localizing comes before setup, which measures visitLabel_ and so needs its final text.
    LocalizeControlsInView(this, true);
    setup();
}

void LAboutWindowController::setup() {
    // The first name that is not empty wins: the caller's, the bundle's, then the fixed one.
    const QString name = !facts_.name.isEmpty() ? facts_.name
                         : !AppBundleName().isEmpty() ? AppBundleName()
                                                      : QStringLiteral("Framewick");
    setWindowTitle(fillPlaceholder(LocalizedString(QStringLiteral("About %@")), name));
    titleLabel_->setText(name);
    const QString version = facts_.version.isEmpty() ? AppShortVersion() : facts_.version;
    versionLabel_->setText(fillPlaceholder(LocalizedString(QStringLiteral("Version: %@")), version));
    const QString date = facts_.buildDate.isEmpty() ? BuildDateString() : facts_.buildDate;
    buildDateLabel_->setText(fillPlaceholder(LocalizedString(QStringLiteral("Release Date: %@")), date));
    buildDateLabel_->adjustSize();
    // Right-aligned with a margin of 40, which needs the width from adjustSize: a label 120 wide
    // starts at width() - 160.
    buildDateLabel_->move(width() - buildDateLabel_->width() - 40, buildDateLabel_->y());
    // Starts 12 to the left of the date; the dot is 6 wide, so a gap of 6 remains.
    dotImageView_->move(buildDateLabel_->x() - 12, dotImageView_->y());

    visitLabel_->adjustSize();
    const QString address = HomePageAddress();
    homeBtn_->setTitle(address);
    // The link follows the text at a distance of 3: with the label at 40 and 70 wide, it starts at
    // 113.
    homeBtn_->move(visitLabel_->x() + visitLabel_->width() + 3, homeBtn_->y());
    // Without a configured site there is nothing to link to.
    homeBtn_->setVisible(!address.isEmpty());
    visitLabel_->setVisible(!address.isEmpty());
    feedbackButton_->setVisible(!SupportMailAddress().isEmpty());

    // The caller can supply the date through a function; without one the system's date counts.
    const QDate today = facts_.today ? facts_.today() : QDate::currentDate();
    copyrightLabel_->setText(
        fillPlaceholder(LocalizedString(QStringLiteral("Copyright © %@ Morvanta. All rights reserved.")),
                        QString::number(copyrightYear(today))));
}

void LAboutWindowController::showWindow(QWidget* main) {
    if (main != nullptr) {
        const QRect frame = main->frameGeometry();
        // Centred across the main window, with a third of the spare height above. For a frame of
        // 1200 x 900 at (100, 50) and a dialog of 400 x 300 this gives x = 100 + 400 = 500 and y =
        // 50 + 200 = 250. Without a main window no position is set.
        move(frame.x() + (frame.width() - width()) / 2, frame.y() + (frame.height() - height()) / 3);
    }
    CurrentModalRunner().runModal(*this);
}

void LAboutWindowController::cancel() { close(); }

void LAboutWindowController::onClickAppHomeButton() {
    const QString link = HomePageLink();
    // The button's visibility depends on the address alone, so an empty link has to be caught
    // here.
    if (HomePageAddress().isEmpty() || link.isEmpty()) {
        return;
    }
    OpenLinkClick(link, QStringLiteral("about"));
}

void LAboutWindowController::onSendFeedback() {
    const QString address = SupportMailAddress();
    if (address.isEmpty()) {
        return;
    }
    CurrentUrlOpener().openUrl(QUrl(QStringLiteral("mailto:%1").arg(address)));
}

void showAboutWindow(QWidget* main, LAboutWindowController::Facts facts) {
    // The dialog lives on the stack and is destroyed when showWindow returns, so nothing may keep
    // a pointer to it. The main window is both its parent and the frame it is placed against.
    LAboutWindowController about(std::move(facts), main);
    about.showWindow(main);
}
