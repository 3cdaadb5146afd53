#pragma once
// The cell of one news item in the news room's list: the headline, the subheading, an unread dot
// at the right edge, a favourite toggle, the arrow of the selected row and a coloured tag per known
// category ("news" → "Upgrade", "ads" → "Event"), laid out from the right edge leftwards. All texts
// are shown as plain text. The favourite toggle goes through the news store; then the cell's
// favourite block, when set, hears of the item.

#include <QDate>
#include <QPointer>
#include <QString>
#include <QTextDocument>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "shell/LAdvertisment.h"

class ColorView;
class QLabel;
class QPushButton;

// An HTML text document that loads nothing: images, style sheets and other resources it names
// stay empty, whatever their address.
class NewsHtmlDocument : public QTextDocument {
    Q_OBJECT
public:
    using QTextDocument::QTextDocument;
    // How many resources the document was asked for (and refused).
    int refusedResources() const { return refused_; }

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    int refused_ = 0;
};

class VEADItemCellView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFirstTag = 9000;
    static constexpr int kTagTop = 70;
    static constexpr int kTagGap = 3;
    static constexpr int kCellHeight = 94;

    // `store` (not owned, may be null) is asked to toggle an item's favourite mark.
    explicit VEADItemCellView(NewsFavoriteStore* store = nullptr, QWidget* parent = nullptr);

    // Shows `item`. Set up again for the item it shows, it refreshes the favourite state and the
    // unread dot; in both cases the category tags are laid out anew.
    void setupCellViewWithItem(const LAdvertismentPtr& item);
    // Before the cell shows another item: its tags and its favourite block go.
    void prepareForReuse();
    // The favourite toggle's action: toggles the item's mark through the store, then calls the
    // favourite block with the item. Does nothing for a cell outside a row or without an item.
    void cellPreferedAction();

    // A tag label for `title` (plain text, 11 px, white, sized to its text); null without a title.
    static QLabel* createTagLabelForTitle(const std::optional<QString>& title);
    // The date in the current locale, medium length, without time.
    static QString dateStringFromDate(const QDate& date);
    // `html` read as an HTML document that fetches nothing; null without text.
    static std::unique_ptr<NewsHtmlDocument> attributeStringFromHTML(const std::optional<QString>& html);
    // The tag text and colour of a category; none for a category without a tag.
    struct CategoryTag {
        QString text;
        QColor colour;
    };
    static std::optional<CategoryTag> TagForCategory(const QString& category);

    const LAdvertismentPtr& ad() const { return ad_; }
    void setFavoriteChangeBlock(std::function<void(const LAdvertismentPtr&)> block) {
        favoriteChangeBlock_ = std::move(block);
    }
    bool hasFavoriteChangeBlock() const { return static_cast<bool>(favoriteChangeBlock_); }
    NewsFavoriteStore* favoriteStore() const { return store_; }
    void setFavoriteStore(NewsFavoriteStore* store) { store_ = store; }

    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* dateLabel() const { return dateLabel_; }
    ColorView* dotView() const { return dotView_; }
    QPushButton* favButton() const { return favButton_; }
    QLabel* goRightIcon() const { return goRightIcon_; }
    // The tag labels now in the cell, by tag number (9000, 9001, ...).
    QList<QLabel*> tagLabels() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void removeTags();
    void layoutTags();
    void placeTags();
    void placeDot();

    NewsFavoriteStore* store_;
    LAdvertismentPtr ad_;
    std::function<void(const LAdvertismentPtr&)> favoriteChangeBlock_;
    QLabel* titleLabel_;
    QLabel* dateLabel_;
    ColorView* dotView_;
    QPushButton* favButton_;
    QLabel* goRightIcon_;
};
