#pragma once
// The news room: the window in which the user reads the news store's items. A segment bar picks
// a list (all items, the "ads", "news" and "tips" categories, or the favourites) with a bubble of
// unread items per segment, a search field narrows the first four lists, the list shows one 94-px
// row per item, and the page view shows the selected item's page. Closing the window keeps it (and
// its list, segment and search word) for the next opening, and announces "NewsWindowWillClose"
// with a picture of the window. GUI thread only.

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "shell/LADManager.h"
#include "shell/NewsPageView.h"

class ProgressColorView;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class MouseOverButton;
class VEADSegmentControl;

class NewsRoomWindowController : public QWidget {
    Q_OBJECT
public:
    struct Options {
        LADManager* store = nullptr;           // null: the process's store
        NewsPageView::Options page;            // the page view's client and resource folder
        QString homePage;                      // before any selection; empty: the product's home page
    };

    explicit NewsRoomWindowController(QWidget* parent = nullptr);
    NewsRoomWindowController(Options options, QWidget* parent = nullptr);

    // Shows the window (set up on the first call) and brings it to the front.
    void showWindow();

    // Actions.
    void markAllNewsAsRead();
    void markCurrentItemAsFavorite();
    void openInDefaultBrowserAction();
    void moreOptionClicked();
    void reloadWebview();
    void cancel();
    void controlTextDidChange(const QString& text);
    void updateSegmentControlIndex(int index);

    // The queries behind the window.
    void fetchDataSource();
    void updateSegmentBubble();
    static int unreadItemInArray(const NewsList& items);
    void updateFavoriteButtonImage();
    // The segment → category table: "" (all), "ads", "news", "tips"; favourites beyond.
    static QString CategoryOfSegment(int index);
    static QColor BubbleColourOfSegment(int index);

    qint64 listIndex() const { return listIndex_; }
    QString filterKeyword() const { return filterKeyword_; }
    QString originURL() const { return originURL_; }
    const NewsList& currentDataSource() const { return currentDataSource_; }
    int selectedRow() const;
    void selectRow(int row);
    QImage closeScreenshot() const { return closeScreenshot_; }

    QLabel* newsRoomTitleLabel() const { return newsRoomTitleLabel_; }
    ProgressColorView* pgColorView() const { return pgColorView_; }
    QLineEdit* filterField() const { return filterField_; }
    QListWidget* newsListView() const { return newsListView_; }
    VEADSegmentControl* newsListSeg() const { return newsListSeg_; }
    NewsPageView* webview() const { return webview_; }
    QPushButton* refreshButton() const { return refreshButton_; }
    MouseOverButton* favoriteButton() const { return favoriteButton_; }
    QPushButton* markAllReadButton() const { return markAllReadButton_; }
    QPushButton* moreButton() const { return moreButton_; }
    // The row widget of a list row (null outside the list).
    QWidget* rowWidget(int row) const;
    // Presses the favourite toggle of a row, as the user's click does.
    void pressRowFavorite(int row);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void windowDidLoad();
    void reloadTable();
    void reloadRow(int row);
    void tableViewSelectionDidChange();
    void favoriteChanged(const LAdvertismentPtr& item);
    void makeRow(const LAdvertismentPtr& item, QListWidgetItem* entry);
    LADManager& store() const;

    Options options_;
    bool loaded_ = false;
    qint64 listIndex_ = 0;
    QString filterKeyword_;
    QString originURL_;
    NewsList currentDataSource_;
    QImage closeScreenshot_;
    bool reloading_ = false;

    QLabel* newsRoomTitleLabel_ = nullptr;
    ProgressColorView* pgColorView_ = nullptr;
    QLineEdit* filterField_ = nullptr;
    QListWidget* newsListView_ = nullptr;
    VEADSegmentControl* newsListSeg_ = nullptr;
    QWidget* webviewContainerView_ = nullptr;
    NewsPageView* webview_ = nullptr;
    QPushButton* refreshButton_ = nullptr;
    MouseOverButton* favoriteButton_ = nullptr;
    QPushButton* markAllReadButton_ = nullptr;
    QPushButton* moreButton_ = nullptr;
};
