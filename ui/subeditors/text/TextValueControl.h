#pragma once
// One member of the text editor's value-control family: a title, a step slider, and a field box
// holding a number field and a stepper, all editing one number of the line in hand (rotation,
// scale, position, fill/border/shadow opacity, border size and blur, shadow distance).
//
// The rule every member follows (setValue with the source that changed):
// - a stepper click: the value is the stepper's, the slider follows;
// - a typed number: outside the slider's range it is refused (the field falls back to the slider's
//   value, which is the stored one), else field and slider take it;
// - a slider move: the value is the slider's;
// then the field shows the value in the member's format (unless it was typed), the stepper takes
// it (unless it was clicked). A move that leaves the stored value unchanged (by the member's
// tolerance) stops there: no change, no refresh. A slider press opens the change bracket and its
// release closes it (the value stored on each move in between), so a drag is one undo step; a
// field entry or a stepper click is one step. Whole-number members read and write their controls
// as integers.

#include <QObject>
#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>

class ArrowStepper;
class ExtStepSlider;
class QLabel;
class QLineEdit;
class QWidget;
class SubtitleDailogPropertyMgrWrapper;
class TextEditHost;

struct TextValueMember {
    // The entry name ("Rotate", "PosX", "TextOpacity", ...): object names of the controls are made
    // from it ("<entry>Slider", "<entry>Field", "<entry>Stepper", "<entry>TitleLabel").
    QString entryName;
    // The title's localisation key.
    QString title;
    double min = 0;
    double max = 100;
    // The slider's value before the first load.
    double initial = 0;
    // Whole numbers ("%.0f") or real numbers with `decimals` places.
    bool whole = true;
    int decimals = 0;
    // A move is no change when |new - stored| is below this; 0: only an equal value is no change.
    double tolerance = 0;
    bool centreDistance = false;
    double stepperIncrement = 1;
    std::function<double(const SubtitleDailogPropertyMgrWrapper&)> get;
    std::function<void(SubtitleDailogPropertyMgrWrapper&, double)> set;
};

// Layout-pass helpers of the groups. FitTitleGroup sizes each label to its text, then every one to
// the widest, and answers that width; PlaceAfterTitle puts the controls left to right, the first
// 8 pt after the title's right edge and each next one 8 pt after the previous one.
int FitTitleGroup(std::initializer_list<QLabel*> labels);
void PlaceAfterTitle(const QLabel* title, std::initializer_list<QWidget*> controls);

class TextValueControl : public QObject {
    Q_OBJECT
public:
    // Sources of a change.
    enum Source : int { kSlider = 1, kField = 2, kStepper = 4 };
    // Slider events: a move, the press, the release.
    enum Event : int { kMove = 0, kPress = 1, kRelease = 2 };

    // Makes the controls as children of `parent` (placed by the group that owns them) and connects
    // them: the slider's moves, press and release, the field's entry, the stepper's clicks.
    TextValueControl(TextEditHost& host, TextValueMember member, QWidget* parent);

    // The family rule (see above). Nothing without a line.
    void setValue(int source, bool isSlider, int evt);
    // The entry points.
    void onSliderAction() { setValue(kSlider, true, kMove); }
    void onSliderAction(int evt) { setValue(kSlider, true, evt); }
    void onFieldAction() { setValue(kField, false, kMove); }
    void onStepperAction() { setValue(kStepper, false, kMove); }

    // Slider and stepper take `value`, the field shows it in the member's format.
    void show(double value);
    // show() with the stored value; nothing without a line.
    void load();
    // Places the row at `y` in its parent: the title at the left `titleWidth` wide, the field box at
    // the right end of `rowWidth`, the slider between them (fitSlider).
    void placeRow(int y, int titleWidth, int rowWidth);
    // The slider fills the room between the title and the field box, 8 pt from each.
    void fitSlider();
    // Enables or disables the slider, the field and the stepper.
    void setControlsEnabled(bool on);
    // The field's text in the member's format.
    QString format(double value) const;

    const TextValueMember& member() const { return member_; }
    QLabel* titleLabel() const { return title_; }
    ExtStepSlider* slider() const { return slider_; }
    QLineEdit* field() const { return field_; }
    ArrowStepper* stepper() const { return stepper_; }
    // The container of the field and the stepper (the field's parent).
    QWidget* fieldBox() const { return fieldBox_; }

private:
    double sliderValue() const;
    // The typed number; none when the text starts with no number.
    std::optional<double> fieldValue() const;
    double stepperValue() const;
    bool unchanged(double value, double stored) const;

    TextEditHost& host_;
    TextValueMember member_;
    QLabel* title_ = nullptr;
    ExtStepSlider* slider_ = nullptr;
    QWidget* fieldBox_ = nullptr;
    QLineEdit* field_ = nullptr;
    ArrowStepper* stepper_ = nullptr;
    bool bracketOpen_ = false;
};
