#pragma once
// The preferences window: a list of categories on the left and the pane of the selected category on
// the right. It knows nothing of the settings: it is handed its categories as descriptors
// (PWKPreferenceObject) and, when it closes, asks every pane, shown or not, to store its settings,
// in list order. It runs application-modally over the main window; while it is up the application
// cannot be quit from a menu.
//
// Use: build the descriptors (each pane a new PreferenceBaseViewController), make the window with
// them and call showWindow(mainWindow); the call returns after the window closed and the panes
// stored their settings. The window takes the panes as its children.

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

#include "shell/PWKPreferenceObject.h"

class QAction;
class QLabel;
class QListWidget;
class PWKPreferenceTitleView;

class PWKPreferenceWindowController : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 54;
    static constexpr int kListWidth = 200;
    // The pane area on the right; a pane keeps its own size there, pinned to the area's top.
    static constexpr int kPaneAreaWidth = 620;
    static constexpr int kPaneAreaHeight = 560;

    explicit PWKPreferenceWindowController(std::vector<PWKPreferenceObject> preferences, QWidget* parent = nullptr);
    ~PWKPreferenceWindowController() override;

    // Centres the window over `sender`'s window (when given) and runs it modally through the kit's
    // modal runner; returns after the window closed and every pane stored its settings.
    void showWindow(QWidget* sender);
    // Closes the window (the panes store their settings).
    void cancel();
    // False for the application's quit command, true for every other menu item.
    bool validateMenuItem(const QAction* item) const;

    int selectedRow() const { return selectedRow_; }
    const std::vector<PWKPreferenceObject>& preferences() const { return preferences_; }
    QListWidget* preferenceList() const { return preferenceList_; }
    QWidget* prefereceDetailContainerView() const { return prefereceDetailContainerView_; }
    QLabel* titleLabel() const { return titleLabel_; }
    // The list cell of `row` (configured for the current selection); null outside the list.
    PWKPreferenceTitleView* viewForRow(int row);

    // Where a window of `window` size stands when centred over `parent`.
    static QPoint CenteredOrigin(const QRect& parent, const QSize& window);

    // The list's selection changed: shows the selected row's pane. A selection left empty keeps the
    // shown pane and selects its row again.
    void tableViewSelectionDidChange();
    // Reloads the list (the cells redraw their selected state and icons) and shows the pane.
    void managedTableViewSelection();
    // Shows the pane of the selected row, pinned to the top of the pane area.
    void displayProperSettingView();

protected:
    void done(int result) override;

private:
    void windowDidLoad();
    void reloadData();
    void selectListRow(int row);
    // Every pane stores its settings, once per showing.
    void windowWillClose();

    std::vector<PWKPreferenceObject> preferences_;
    int selectedRow_ = 0;
    bool stored_ = false;
    QLabel* titleLabel_;
    QListWidget* preferenceList_;
    QWidget* prefereceDetailContainerView_;
};
