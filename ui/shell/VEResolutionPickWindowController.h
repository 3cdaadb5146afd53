#pragma once
// The project resolution picker: a modal window with a grid of preset canvas sizes, a custom width
// and height, the frame rate and the background colour. The editor hands in the project's values,
// runs it and, when something changed, applies the three values.

#include <QColor>
#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "controls/MouseTrackingCollectionView.h"
#include "shell/EditorProjectLoader.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

// The picker's rules without widgets.
namespace ResolutionPick {
// Euclid's greatest common divisor (positive numbers).
long CalRatio(long a, long b);
// A dimension brought into 100..8000.
int ClampDimension(long value);
// "W x H" parsed as an integer, three characters skipped, an integer; 1920 x 1080 when either is not
// positive.
QSize ParseResolution(const QString& text);
// Every distinct width and height of the presets, largest first.
QList<int> ComboValues(const QList<QVariantMap>& presets);
// The index of the preset of exactly `size`, or -1.
int PresetIndex(const QList<QVariantMap>& presets, QSize size);
// The title of a preset, and of a custom size (a preset's title when it equals one).
QString PresetTitle(const QVariantMap& preset);
QString CustomTitle(const QList<QVariantMap>& presets, QSize size);
// The tag of the preset of that size when it has one, else the height.
QString SizeTag(const QList<QVariantMap>& presets, QSize size);
// The frame rates offered: 24, 25, 30, 50, 60 and `projectRate` when it is none of them, ascending.
QList<int> FrameRates(int projectRate);
}  // namespace ResolutionPick

// The picture of a preset: the image named by its "icon" when the program has one, else a frame
// of the preset's ratio drawn into `size`.
QPixmap ResolutionPresetIcon(const QVariantMap& preset, QSize size);

// One cell of the preset grid: its picture over a background that follows the pointer and the
// selection, the size and the ratio.
class VEResolutionPickItem : public MouseTrackingCollectionViewItem {
    Q_OBJECT
public:
    static constexpr const char* kIdentifier = "ResolutionItem";
    static constexpr double kWidth = 112.0;
    static constexpr double kHeight = 100.0;

    explicit VEResolutionPickItem(QObject* parent = nullptr);
    void setRepresentedObject(const QVariantMap& preset);
    void prepareForReuse();
    QString resolutionLabel() const { return resolutionLabel_; }
    QString resolutionRatioLabel() const { return resolutionRatioLabel_; }
    QPixmap image() const { return image_; }
    // The background drawn now: the normal, pointer-over or selected one.
    QColor backgroundColour() const;
    // The picture's place inside a cell drawn in `frame`.
    static QRectF ImageRect(const QRectF& frame);

    void setSelected(bool selected) override;
    void setEntered(bool entered) override;
    void paint(QPainter& painter, const QRectF& frame) override;

private:
    QString resolutionLabel_;
    QString resolutionRatioLabel_;
    QPixmap image_;
};

class VEResolutionPickWindowController : public QDialog, private MouseTrackingCollectionViewDelegate {
    Q_OBJECT
public:
    // `input`: the project's "size", "color" and "fps".
    explicit VEResolutionPickWindowController(const ResolutionPicker::Input& input, QWidget* parent = nullptr);

    // Runs the window modally (the kit's modal runner); returns when it closed.
    void showWindow();
    bool changedSomething() const;
    QSize videoSize() const;
    QString videoSizeTag() const;
    int videoFPS() const;
    QColor backgroundColor() const { return color_; }

    // ---- the window's parts and actions (tests drive them) ----
    MouseTrackingCollectionView* resolutionCollectionView() const { return grid_; }
    // The preset selected in the grid, -1 when none.
    int selectedPresetIndex() const;
    QCheckBox* customCheckButton() const { return customCheckButton_; }
    QComboBox* widthComboBox() const { return widthComboBox_; }
    QComboBox* heightComboBox() const { return heightComboBox_; }
    QComboBox* fpsPopup() const { return fpsPopup_; }
    QLabel* resolutionTitleLabel() const { return resolutionTitleLabel_; }
    QLabel* widthNameLabel() const { return widthNameLabel_; }
    QPushButton* colorWell() const { return colorWell_; }
    QMenu* colorMenu() const { return colorMenu_; }
    const QList<QVariantMap>& resolutionPresetDatas() const { return presets_; }
    void saveResolution();
    void canceSave();
    void customCheckButtonClicked();
    void selectPreset(int index);
    // The end of editing a combo: the value brought into range and written back.
    void controlTextDidEndEditing(QComboBox* combo);
    // The colour menu's choice: one of the seven colours, or "Other" (the colour panel).
    void menuItemAction(QAction* item);
    void setColorPanel(std::function<std::optional<QColor>(QWidget*, const QColor&)> panel) { panel_ = std::move(panel); }

private:
    // The grid's data source and delegate.
    int numberOfItemsInSection(MouseTrackingCollectionView* view, int section) override;
    std::unique_ptr<MouseTrackingCollectionViewItem> itemForIndexPath(MouseTrackingCollectionView* view,
                                                                      CVIndexPath path) override;
    std::optional<QSizeF> itemSizeForSection(MouseTrackingCollectionView* view, int section) override;
    void didSelectItems(MouseTrackingCollectionView* view, const std::set<CVIndexPath>& paths) override;

    void configureMenuWithCurrentColor();
    void updateCustomWidgetsState();
    void customResolutionSelectionDidChange();
    void setColor(const QColor& color);

    QSize initialRes_;
    QColor initColor_;
    int initFPS_ = 30;
    QList<QVariantMap> presets_;
    bool saveAndQuit_ = false;
    QColor color_;
    int lastPreset_ = -1;
    std::function<std::optional<QColor>(QWidget*, const QColor&)> panel_;

    MouseTrackingCollectionView* grid_;
    bool selectingPreset_ = false;
    QCheckBox* customCheckButton_;
    QComboBox* widthComboBox_;
    QComboBox* heightComboBox_;
    QComboBox* fpsPopup_;
    QLabel* widthNameLabel_;
    QLabel* heightNameLabel_;
    QLabel* resolutionTitleLabel_;
    QPushButton* colorWell_;
    QMenu* colorMenu_;
    QPushButton* cancelButton_;
    QPushButton* saveButton_;
};

// The editor's picker over this window.
class ResolutionPickerWindow : public ResolutionPicker {
public:
    // `panel`: the colour panel (empty: the kit's colour dialog).
    explicit ResolutionPickerWindow(std::function<std::optional<QColor>(QWidget*, const QColor&)> panel = {})
        : panel_(std::move(panel)) {}
    Choice pick(QWidget* sender, const Input& input) override;

private:
    std::function<std::optional<QColor>(QWidget*, const QColor&)> panel_;
};

// A small modal dialog asking for a canvas width and height. Nothing opens it yet.
class CustomCanvasSizeWindowController : public QDialog {
    Q_OBJECT
public:
    explicit CustomCanvasSizeWindowController(QWidget* parent = nullptr);
    // Centres itself on `window`'s frame and runs modally; returns when it closed.
    void showWindow(QWidget* window);
    // "<w>x<h>" (each brought into 100..8000; text that is not a number counts 0), none when cancelled.
    const std::optional<QString>& customSizeString() const { return customSizeString_; }
    void confirmCustom();
    void cancelCustom();
    QLineEdit* widthField() const { return widthField_; }
    QLineEdit* heightField() const { return heightField_; }
    // The frame centred on `on`.
    static QRect CentredFrame(const QRect& on, const QSize& size);

private:
    QLineEdit* widthField_;
    QLineEdit* heightField_;
    std::optional<QString> customSizeString_;
};
