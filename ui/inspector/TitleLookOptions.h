#pragma once
// The title modules for the look of its characters and its animations.
//
// SMShadowOpt: the shadow's cell on a 3 x 3 grid, size, blur and colour. SMBorderOpt: the outline's
// size and colour. SMCharOpt: the title's rotation, character spacing and line spacing.
// SMFilterOpt: the entrance and exit animations and their durations.
//
// A value row is a slider, a number field and a reset button: a slider drag is one undoable change
// (none when the value did not change), a typed value and a reset are one each. Every change
// reaches the paused preview at once.

#include <functional>
#include <vector>

#include "inspector/OptionRows.h"
#include "inspector/TextOptionBase.h"

class CellSlider;
class JCocoaColorWell;
class QComboBox;
class QPushButton;

// One value row of a title module and how it reads and writes the title.
struct TitleValueRow {
    OptionRow row;
    std::function<double(MarkPropertyMgrWrapper&)> read;
    std::function<void(MarkPropertyMgrWrapper&, double)> write;
    double defaultValue = 0.0;
    // The angle: kept unrounded and its reset hidden below 0.02.
    bool fractional = false;

    bool atDefault(double value) const { return fractional ? value < 0.02 : value == defaultValue; }
    double fromInput(double value, bool typed) const;
};

class TitleLookOpt : public TextOptionBase {
    Q_OBJECT
public:
    TitleLookOpt(int code, const QString& title, unsigned changeTestCode, QWidget* parent);
    bool optionDoesChanged() override;
    void disclosureNameButtonSizeToFit() override;

    const std::vector<TitleValueRow*>& rows() const { return rowList_; }

protected:
    TitleValueRow* addRow(QGridLayout* grid, int line, const QString& caption, double min, double max,
                          std::function<double(MarkPropertyMgrWrapper&)> read,
                          std::function<void(MarkPropertyMgrWrapper&, double)> write, double defaultValue,
                          bool fractional = false);
    void loadRow(TitleValueRow& row);
    void onRowSlider(TitleValueRow& row);
    void onRowField(TitleValueRow& row);
    void onRowReset(TitleValueRow& row);
    // What follows each change: the redraw (the character module also selects the block again).
    virtual void afterChange() { refresh(); }

    std::vector<QLabel*> captions_;

private:
    unsigned changeTestCode_;
    std::vector<TitleValueRow*> rowList_;
    std::vector<std::unique_ptr<TitleValueRow>> ownedRows_;
};

class SMShadowOpt : public TitleLookOpt {
    Q_OBJECT
public:
    explicit SMShadowOpt(QWidget* parent = nullptr);
    void reloadParams() override;
    void configureShadowType(int type);
    void setupShadowType(int type);
    void onShadowColorAction();

    TitleValueRow& sizeRow() { return *size_; }
    TitleValueRow& blurRow() { return *blur_; }
    JCocoaColorWell* colorButton() const { return colour_; }
    // The nine cells, tag = index: TL, TC, TR, ML, MC, MR, BL, BC, BR.
    const std::vector<QPushButton*>& typeButtons() const { return cells_; }

private:
    TitleValueRow* size_ = nullptr;
    TitleValueRow* blur_ = nullptr;
    JCocoaColorWell* colour_ = nullptr;
    std::vector<QPushButton*> cells_;
};

class SMBorderOpt : public TitleLookOpt {
    Q_OBJECT
public:
    explicit SMBorderOpt(QWidget* parent = nullptr);
    void reloadParams() override;
    void onBorderColorAction();
    void onSizeSliderAction();
    void onSizeField();
    void resetBorderSize();

    TitleValueRow& sizeRow() { return *size_; }
    JCocoaColorWell* colorButton() const { return colour_; }

private:
    TitleValueRow* size_ = nullptr;
    JCocoaColorWell* colour_ = nullptr;
};

class SMCharOpt : public TitleLookOpt {
    Q_OBJECT
public:
    explicit SMCharOpt(QWidget* parent = nullptr);
    void reloadParams() override;
    bool optionDoesChanged() override { return TitleLookOpt::optionDoesChanged(); }

    TitleValueRow& angleRow() { return *angle_; }
    TitleValueRow& charSpaceRow() { return *charSpace_; }
    TitleValueRow& lineSpaceRow() { return *lineSpace_; }

protected:
    void afterChange() override;

private:
    TitleValueRow* angle_ = nullptr;
    TitleValueRow* charSpace_ = nullptr;
    TitleValueRow* lineSpace_ = nullptr;
};

class SMFilterOpt : public TextOptionBase {
    Q_OBJECT
public:
    static constexpr unsigned kChangeTestCode = 18;
    static constexpr int kOutBase = 9;

    explicit SMFilterOpt(QWidget* parent = nullptr);
    // The English name of a filter id (0 to 17; "None" for anything else).
    static QString FilterName(int id);

    void reloadParams() override;
    bool optionDoesChanged() override;
    void disclosureNameButtonSizeToFit() override;
    void onInFilterTypeChangeAction();
    void onOutFilterTypeChangeAction();
    void onFilterSliderChangeAction(bool isIn);
    void stepperFieldValueDidChanged(OptionNumberField* field);
    void onInFilterResetAction();
    void onOutFilterResetAction();
    void resetInFilterUI();
    void resetOutFilterUI();
    void setFilterTime(double seconds, bool isIn);

    QComboBox* inFilterList() const { return inList_; }
    QComboBox* outFilterList() const { return outList_; }
    const OptionRow& inRow() const { return in_; }
    const OptionRow& outRow() const { return out_; }

private:
    void resetFilterTime(bool isIn);

    QComboBox* inList_ = nullptr;
    QComboBox* outList_ = nullptr;
    OptionRow in_;
    OptionRow out_;
};
