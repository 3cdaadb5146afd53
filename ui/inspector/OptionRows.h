#pragma once
// The rows the option modules share: a caption, a step slider, a number field and a per-row reset
// button on one grid line, and the caption colours of editable and locked rows. The number field
// tells its module only about the user's values (typed, stepped or wheeled), never about values the
// module loads into it.

#include <QDoubleSpinBox>

#include <functional>
#include <vector>

class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;
class StepSlider;

// Caption colours: editable rows, rows that cannot be edited.
inline constexpr const char* kEnabledCaptionHex = "0xb2b2b2";
inline constexpr const char* kDisabledCaptionHex = "0x4d4d4d";

class OptionNumberField : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit OptionNumberField(QWidget* parent = nullptr);
    // Shows `value` without telling the module.
    void loadValue(double value);
    // Called with the field after the user changed its value.
    std::function<void(OptionNumberField*)> userChanged;

protected:
    // The wheel steps the value only while the field has the focus; over an unfocused field it
    // scrolls the panel around it.
    void wheelEvent(QWheelEvent* event) override;
};

struct OptionRow {
    QLabel* label = nullptr;
    StepSlider* slider = nullptr;
    OptionNumberField* field = nullptr;
    QPushButton* reset = nullptr;
};

// Adds a row at `line` of `grid` inside `body`; the caption text is localised. Null parts are left
// out (`withSlider`, `withField`).
OptionRow AddOptionRow(QWidget* body, QGridLayout* grid, int line, const QString& caption, bool withSlider = true,
                       bool withField = true);
// Gives a caption its colour.
void SetCaptionColour(QLabel* label, bool editable);
// The captions' colour as drawn.
QColor CaptionColour(const QLabel* label);
// Sizes the captions to fit and gives them all the widest width.
void AlignCaptions(const std::vector<QLabel*>& labels);
