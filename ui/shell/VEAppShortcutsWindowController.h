#pragma once
// The keyboard-shortcuts window: the application's shortcuts in two columns, each entry a command
// name (translated, with the same text as its tooltip) and its key combination, and a centred guide
// line below whose closing words link to the web guide about the shortcuts. Shown modally; closing
// it in any way ends the modal run. The key texts are display texts only: nothing is bound here.

#include <QDialog>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <vector>

#include "controls/MouseTrackingCollectionView.h"

class QLabel;

// One entry of the window.
class VEAppShortcutObject {
public:
    static std::shared_ptr<VEAppShortcutObject> shortcutWithName(const QString& name, const QString& keys);
    VEAppShortcutObject(QString name, QString keys) : scName_(std::move(name)), scKeyString_(std::move(keys)) {}
    const QString& scName() const { return scName_; }         // an English translation key
    const QString& scKeyString() const { return scKeyString_; }  // shown as it is

private:
    QString scName_;
    QString scKeyString_;
};

// One cell: the translated name on the left, the keys on the right, both in 0xc2c2c2.
class ShortcutCommandItem : public MouseTrackingCollectionViewItem {
    Q_OBJECT
public:
    explicit ShortcutCommandItem(QObject* parent = nullptr) : MouseTrackingCollectionViewItem(parent) {}
    void setEntry(const QString& name, const QString& keys);
    // The two fields' texts and tooltips (each tooltip is its field's text).
    const QString& nameField() const { return name_; }
    const QString& commandField() const { return keys_; }
    const QString& nameToolTip() const { return name_; }
    const QString& commandToolTip() const { return keys_; }
    void paint(QPainter& painter, const QRectF& frame) override;

private:
    QString name_;
    QString keys_;
};

class VEAppShortcutsWindowController : public QDialog, private MouseTrackingCollectionViewDelegate {
    Q_OBJECT
public:
    explicit VEAppShortcutsWindowController(QWidget* parent = nullptr);
    ~VEAppShortcutsWindowController() override;

    // One entry per element ("name", "shortcut"), in order; before the window shows.
    void configureShortcuts(const QList<QVariantMap>& shortcuts);
    const std::vector<std::shared_ptr<VEAppShortcutObject>>& shortcutsArray() const { return shortcutsArray_; }

    MouseTrackingCollectionView* shortcutCollectionView() const { return shortcutCollectionView_; }
    QLabel* shortcutGuideView() const { return shortcutGuideView_; }
    // The guide line's link; empty when the translation lacks the linked words.
    const QString& guideLink() const { return guideLink_; }

    // Centres the window over `over` (when given) and runs it modally; returns when it closed.
    void showWindow(QWidget* over);
    void cancel() { close(); }

    // Composes the guide line again (the language may have changed).
    void updateGuideLine();

private:
    int numberOfItemsInSection(MouseTrackingCollectionView* view, int section) override;
    std::unique_ptr<MouseTrackingCollectionViewItem> itemForIndexPath(MouseTrackingCollectionView* view,
                                                                      CVIndexPath path) override;
    std::optional<QSizeF> itemSizeForSection(MouseTrackingCollectionView* view, int section) override;
    std::optional<QMarginsF> insetForSection(MouseTrackingCollectionView* view, int section) override;

    MouseTrackingCollectionView* shortcutCollectionView_ = nullptr;
    QLabel* shortcutGuideView_ = nullptr;
    std::vector<std::shared_ptr<VEAppShortcutObject>> shortcutsArray_;
    QString guideLink_;
};
