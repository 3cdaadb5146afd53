#pragma once
// Where a video effect applies: a section for the canvas and one section per track that holds
// clips linked to the effect, each linked clip a row with a check box, its title (elided in the
// middle) and its time range. Ticking a box is one undo step on the timeline; the boxes follow the
// model at every refresh (a track hidden meanwhile locks its rows).
//
// Sections stack upwards from 15 points above the box's bottom, the canvas on top; a section of
// four or more rows scrolls, showing four. Every reload empties the box and sizes it anew.
// GUI thread only.

#include <memory>
#include <vector>

#include "controls/ColorView.h"
#include "inspector/StackDiscloseViewController.h"

class EScopeItem;
class EScopeNewItem;
class EffectPropertyWrapper;
class QCheckBox;
class QLabel;
class QScrollArea;
struct EffectScopeEntry;

// A row paints its title and time range itself (two texts, no label widgets: a section may hold
// hundreds of rows).
class ScopeItemView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 22;
    static constexpr int kCheckTag = 1000;

    ScopeItemView(std::shared_ptr<EScopeNewItem> item, int width, QWidget* parent = nullptr);
    const std::shared_ptr<EScopeNewItem>& scopItem() const { return item_; }
    QCheckBox* stateButton() const { return stateButton_; }
    // The time range, right-aligned 10 points from the right edge, and where it is drawn.
    QString timeText() const { return timeText_; }
    QRect timeRect() const { return timeRect_; }
    // The title as drawn (elided in the middle to its room) and where.
    QString titleText() const { return titleText_; }
    QRect titleRect() const { return titleRect_; }
    // The box shows the item's state and is enabled exactly when the item is.
    void refresh();
    void checkButtonAction(QCheckBox* button);
    // "start-end" of the item, each cut to whole milliseconds.
    static QString timeRangeText(double startMs, double endMs);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutTexts();

    std::shared_ptr<EScopeNewItem> item_;
    QCheckBox* stateButton_ = nullptr;
    QString timeText_;
    QRect timeRect_;
    QString titleText_;
    QRect titleRect_;
};

class ScopeSectionView : public RoundCornerView {
    Q_OBJECT
public:
    ScopeSectionView(const QString& title, int width,
                     const std::vector<std::shared_ptr<EScopeNewItem>>& items, QWidget* parent = nullptr);
    // 40 for the canvas section, 22 n + 33 below four rows, 121 from four.
    static int sectionHeight(int itemCount, bool canvas);

    const std::vector<ScopeItemView*>& sectionItemViews() const { return itemViews_; }
    const std::shared_ptr<EScopeItem>& sectionScope() const { return sectionScope_; }
    QScrollArea* scrollView() const { return scrollView_; }
    QCheckBox* canvasButton() const { return canvasButton_; }
    QWidget* separator() const { return separator_; }
    QLabel* label() const { return label_; }
    void scopeCanvasButtonAction(QCheckBox* button);
    // Rows follow their items; the canvas box follows the canvas switch.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutParts();

    std::vector<ScopeItemView*> itemViews_;
    std::shared_ptr<EScopeItem> sectionScope_;
    QScrollArea* scrollView_ = nullptr;
    QWidget* documentView_ = nullptr;
    QCheckBox* canvasButton_ = nullptr;
    QWidget* separator_ = nullptr;
    QLabel* label_ = nullptr;
    int count_ = 0;
};

class EffectScopeOpt : public StackDiscloseViewController {
    Q_OBJECT
public:
    explicit EffectScopeOpt(QWidget* parent = nullptr);

    EffectPropertyWrapper* effectProperty() const;
    void setPropertyWrapper(std::shared_ptr<PropertyMgrBaseWrapper> wrapper) override;
    // Empties the box and sizes the box and the body to the scope list's height.
    void configureInterface();
    // Rebuilds the sections from the wrapper's scope list.
    void reloadParams() override;
    void refreshControlStatus();
    void disclosureNameButtonSizeToFit() override;
    // A section for one scope entry, titled by the entry's key as it stands (track names are the
    // user's), as wide as the box.
    ScopeSectionView* trackSectionViewWithInfo(const EffectScopeEntry& entry);
    // A row's box was clicked: its item takes the box's state.
    void itemViewBtnClicked(QCheckBox* button);

    QWidget* box() const { return box_; }
    const std::vector<ScopeSectionView*>& sections() const { return sections_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* box_ = nullptr;
    std::vector<ScopeSectionView*> sections_;
};

// Module code 15.
void RegisterEffectScopeOption();
