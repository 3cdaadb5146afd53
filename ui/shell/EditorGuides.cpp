/*
 * Connects the toolbar for rulers and guides with the main player, the preview container and the
 * project's settings. buildButtons has to run before setup, which checks and wires the buttons it
 * made. Clicks go to the view's performOperation, and the state setters here pass 0 or 1 on to the
 * player, the settings or the preview. The getters read the state back from the player and the
 * settings, and projectDidLoad copies it into the buttons. The chosen guide colour is kept once
 * for the whole process and is read through GetCurrentLineColor.
 */
#include "shell/EditorGuides.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>

#include <atomic>

#include "bridge/MediaPlayerWrapper.h"
#include "bridge/ProjConfigWrapper.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "bridgeviews/DragEmitorView.h"
#include "bridgeviews/MainPlayerViewContianer.h"
#include "preview/GLPreviewView.h"
#include "shell/VE2ViewController.h"
#include "util/Localize.h"
#include "util/NotificationCenter.h"

namespace {

// Atomic, so a reader on another thread gets either the old or the new colour and never a mix.
std::atomic<uint32_t> currentLineColor{EditorGuides::kLineColors[0]};

QColor Rgb(uint32_t rgb) {
    // 0x4A84FF splits into red 74, green 132 and blue 255.
    return QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

// A round swatch of the guide colour; a ring around it when chosen.
QIcon Swatch(uint32_t rgb) {
    QIcon icon;
    // One icon carries both pictures. Qt draws the On one while the button is checked, so no code
    // has to swap icons when the colour changes.
    for (bool on : {false, true}) {
        QPixmap pixmap(18, 18);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Rgb(rgb));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(4, 4, 10, 10));
        if (on) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(QColor(0xeb, 0xeb, 0xeb), 1.5));
            // With its 1.5 wide pen the ring spans 0.75 to 17.25, which keeps it inside the
            // 18-pixel pixmap.
            painter.drawEllipse(QRectF(1.5, 1.5, 15, 15));
        }
        icon.addPixmap(pixmap, QIcon::Normal, on ? QIcon::On : QIcon::Off);
    }
    return icon;
}

QToolButton* GuideButton(QWidget* parent, const QString& name, const QString& text, const QString& tip) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAccessibleName(name);
    button->setText(text);
    button->setToolTip(LocalizedString(tip));
    button->setAutoRaise(true);
    return button;
}

// The picture of an add-guide button: the line(s) it adds.
QPixmap AddLineImage(int type, const QColor& color) {
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(color, 2));
    // Type 1 leaves out the vertical line, type 2 the horizontal one, and type 3 passes both tests
    // and draws a cross.
    if (type != 2) {
        painter.drawLine(3, 11, 19, 11);
    }
    if (type != 1) {
        painter.drawLine(11, 3, 11, 19);
    }
    return pixmap;
}

}  // namespace

uint32_t GetCurrentLineColor() {
    return currentLineColor.load();
}

EditorGuides::EditorGuides(VE2ViewController& view) : view_(view) {
    // The container is looked up at each call and not at construction, so the function follows
    // whatever view the preview holds at that moment. Being a public member, it can also be
    // replaced.
    playerView = [this]() -> QWidget* { return view_.previewContainer()->holdView(); };
}

void EditorGuides::buildButtons(QWidget* parent, QHBoxLayout* row) {
    displayRulerButton_ = GuideButton(parent, QStringLiteral("displayRulerButton"), QStringLiteral("R"),
                                      QStringLiteral("Show/Hide Rulers"));
    displayLineButton_ = GuideButton(parent, QStringLiteral("displayLineButton"), QStringLiteral("G"),
                                     QStringLiteral("Show/Hide Guide"));
    // These tips run parallel to kLineColors: swatch and tip are paired by index. The object names
    // count from 1, so index 0 is "lineColor1Button".
    const std::array<const char*, 3> tips = {"Guide Color (Cyan)", "Guide Color (Blue)", "Guide Color (Purple)"};
    for (size_t i = 0; i < 3; ++i) {
        QToolButton* button = GuideButton(parent, QStringLiteral("lineColor%1Button").arg(i + 1), QString(),
                                          QString::fromLatin1(tips[i]));
        button->setIcon(Swatch(kLineColors[i]));
        lineColorButtons_[i] = button;
    }
    lineLockButton_ = GuideButton(parent, QStringLiteral("lineLockButton"), QStringLiteral("L"),
                                  QStringLiteral("Lock Guide"));
    cleanLineButton_ = GuideButton(parent, QStringLiteral("cleanLineButton"), QStringLiteral("\u2715"),
                                   QStringLiteral("Clear Guide"));
    // The clear button is left out because it triggers an action and has no on or off state to
    // show.
    for (QToolButton* button : {displayRulerButton_, displayLineButton_, lineColorButtons_[0], lineColorButtons_[1],
                                lineColorButtons_[2], lineLockButton_}) {
        button->setCheckable(true);
    }
    const auto add = [parent](const QString& name, int type, const QString& tip) {
        auto* button = new CrossDragButton(parent);
        button->setObjectName(name);
        button->setAccessibleName(name);
        button->setToolTip(LocalizedString(tip));
        button->setFixedSize(22, 22);
        button->setDragLineType(type);
        button->setNormalImage(AddLineImage(type, QColor(0xb0, 0xb0, 0xb0)));
        button->setOnImage(AddLineImage(type, QColor(0xff, 0xff, 0xff)));
        button->setDownImage(AddLineImage(type, QColor(0x80, 0x80, 0x80)));
        button->setImage(button->normalImage());
        return button;
    };
    addHLineButton_ = add(QStringLiteral("addHLineButton"), 1, QStringLiteral("Add Horizontal Guide"));
    addVLineButton_ = add(QStringLiteral("addVLineButton"), 2, QStringLiteral("Add Vertical Guide"));
    addCLineButton_ = add(QStringLiteral("addCLineButton"), 3, QStringLiteral("Add Crisscross Guide"));
    // The element type is spelled out because the list mixes two kinds of button pointer, from
    // which the compiler could not deduce one.
    for (QWidget* button : std::initializer_list<QWidget*>{
             displayRulerButton_, displayLineButton_, lineColorButtons_[0], lineColorButtons_[1], lineColorButtons_[2],
             addHLineButton_, addVLineButton_, addCLineButton_, lineLockButton_, cleanLineButton_}) {
        row->addWidget(button);
        if (auto* tool = qobject_cast<QToolButton*>(button)) {
            // The view is the connection's context object, so the connection ends with the view.
            // The add-guide buttons receive their click action in setup.
            QObject::connect(tool, &QToolButton::clicked, &view_, [this, tool] { view_.performOperation(tool); });
        }
    }
}

void EditorGuides::setup() {
    // Takes the same path as a click on the first swatch, so the button, the stored colour and the
    // preview start out in agreement.
    view_.performOperation(lineColorButtons_[0]);
    // 0 x 0 equals no usable picture size, so the first valid project size is seen as a change and
    // reaches the rulers.
    setPreviewRulerPixels(0, 0);
    for (CrossDragButton* button : {addHLineButton_, addVLineButton_, addCLineButton_}) {
        button->setClickAction([this](CrossDragButton* sender) { view_.performOperation(sender); });
        button->setTarget([this](DragEmitorView*) { onAddLineButtonStartDrag(); });
    }
    // The rulers count the project's pixels once a project's timeline is there.
    // A new project (its settings object is new) brings its states along.
    NotificationCenter::defaultCenter().observe(QStringLiteral("TimelineDataDidChanged"), &view_,
                                                [this](QObject*, const QVariantMap&) {
                                                    if (view_.app()->projSetting() != appliedSettings_) {
                                                        projectDidLoad();
                                                    } else {
                                                        updatePreviewRuler();
                                                    }
                                                });
    // A project that is already open is taken over here without waiting for a notification. With
    // no project, the getters still answer: rulers count as shown, and guides count as hidden when
    // there is no player.
    if (view_.app()->hasProject()) {
        projectDidLoad();
    } else {
        displayLineButton_->setChecked(getShowLineState() != 0);
        lineLockButton_->setChecked(getLineLockState() != 0);
        displayRulerButton_->setChecked(getRulerDisplayState() != 0);
    }
}

void EditorGuides::setLineColor(int index) {
    if (index < 0 || index > 2) {
        return;
    }
    for (size_t i = 0; i < 3; ++i) {
        // The swatches are made exclusive by hand, which also checks the chosen one again when a
        // click on it has just unchecked it. setChecked does not emit clicked, so this cannot loop
        // back through performOperation.
        lineColorButtons_[i]->setChecked(static_cast<int>(i) == index);
    }
    const uint32_t color = kLineColors[static_cast<size_t>(index)];
    currentLineColor.store(color);
    view_.previewContainer()->setLineColor(color);
    for (CrossDragButton* button : {addHLineButton_, addVLineButton_, addCLineButton_}) {
        button->setLineColor(color);
    }
}

void EditorGuides::setLineDisplayState(int state) {
    if (MediaPlayerWrapper* player = view_.currPlayer()) {
        if (state != 0) {
            player->showLines();
        } else {
            player->hiddenLines();
        }
    }
}

int EditorGuides::getShowLineState() const {
    const MediaPlayerWrapper* player = view_.currentPlayer();
    // Without a player the guides count as hidden.
    return player != nullptr && !player->isHiddenLines() ? 1 : 0;
}

void EditorGuides::setLineLockState(int state) {
    if (MediaPlayerWrapper* player = view_.currPlayer()) {
        // The value runs opposite to the name: 1 means the guides are free to move, 0 that they
        // are locked. Pass just these two, because this test asks for exactly 1 while the drag
        // switch below accepts any value but 0.
        if (state == 1) {
            player->unlockLines();
        } else {
            player->lockLines();
        }
    }
    view_.previewContainer()->setDrageEnable(state != 0);
}

int EditorGuides::getLineLockState() const {
    const MediaPlayerWrapper* player = view_.currentPlayer();
    return player != nullptr && !player->isLockLines() ? 1 : 0;
}

void EditorGuides::setRulerDisplayState(int state) {
    if (ProjConfigWrapper* settings = view_.app()->projSetting()) {
        // The project's flag is written first, so the choice stays with the project; without a
        // project only the preview changes.
        settings->setRulerHidden(state == 0);
    }
    view_.previewContainer()->setRulerHidden(state == 0);
}

int EditorGuides::getRulerDisplayState() const {
    const ProjConfigWrapper* settings = view_.app()->projSetting();
    return settings == nullptr || !settings->isRulerHidden() ? 1 : 0;
}

void EditorGuides::setPreviewRulerPixels(int width, int height) {
    // Remembered so that updatePreviewRuler can tell whether the project's size differs from what
    // the rulers already show.
    rulerPixels_ = QSize(width, height);
    view_.previewContainer()->setResolution(width, height);
}

void EditorGuides::updatePreviewRuler() {
    const ProjConfigWrapper* settings = view_.app()->projSetting();
    if (settings == nullptr) {
        return;
    }
    const QSize size = settings->resolution();
    // A timeline change that leaves the size at 1920 x 1080 sends nothing, and a size with a zero
    // side keeps the previous pixel count.
    if (size.width() > 0 && size.height() > 0 && size != rulerPixels_) {
        setPreviewRulerPixels(size.width(), size.height());
    }
}

void EditorGuides::projectDidLoad() {
    // Kept only to be compared with the current settings address in the notification handler; it
    // is never dereferenced.
    appliedSettings_ = view_.app()->projSetting();
    displayLineButton_->setChecked(getShowLineState() != 0);
    lineLockButton_->setChecked(getLineLockState() != 0);
    const int rulers = getRulerDisplayState();
    displayRulerButton_->setChecked(rulers != 0);
    // The preview container still has the visibility set earlier, so checking the button alone
    // would not bring the rulers in line with this project.
    setRulerDisplayState(rulers);
    updatePreviewRuler();
}

void EditorGuides::doAddLineAction(int dragLineType) {
    // Gives up when playerView is unset, returns null or returns a view of another type.
    auto* preview = dynamic_cast<GLPreviewView*>(playerView ? playerView() : nullptr);
    if (preview == nullptr) {
        return;
    }
    // The preview is given the function and not a colour value, so it can ask for the colour
    // current at the time.
    preview->setLineColorProvider(&GetCurrentLineColor);
    QPointer<GLPreviewView> guard(preview);
    // A zero timer runs once control is back in the event loop, so the simulated drag does not
    // start inside the click that asked for it. With the preview as context, the call is dropped
    // if the preview is destroyed first.
    QTimer::singleShot(0, preview, [guard, dragLineType] {
        if (guard != nullptr) {
            // Line types count from 1 and the drag call from 0: type 3, the cross, becomes 2.
            guard->performDragSimulate(dragLineType - 1);
        }
    });
}

void EditorGuides::cleanLines() {
    if (MediaPlayerWrapper* player = view_.currPlayer()) {
        player->deleteLines();
    }
}

void EditorGuides::showRefLines() {
    view_.showRefLines();
    // The button is set from the player's state after the call, so it shows what actually
    // happened.
    displayLineButton_->setChecked(getShowLineState() != 0);
}

void EditorGuides::onAddLineButtonStartDrag() {
    // Guides are made visible as the drag starts; otherwise a line could be added while the
    // display is off.
    showRefLines();
}
