#pragma once
// The text editor's layout after its texts were translated: titles are sized to their texts and
// the controls beside them move so that nothing is cut off or covered. Only frames change; every
// step keeps a view's y and height unless it says otherwise. The views of one row share a parent.

#include <QWidget>

#include <array>
#include <vector>

namespace texteditorlayout {

constexpr int kGap = 8;
constexpr int kTransportHeight = 40;

// The view takes the width its content asks for.
void SizeToFit(QWidget* view);
// Sized to fit, then its right edge on `right`.
void FitAndAlignRight(QWidget* view, int right);
// The four transport buttons sized to fit and 40 high; the stop button keeps its x, play goes
// directly left of it, previous and next directly right of it, without gaps.
void Transport(QWidget* play, QWidget* stop, QWidget* prev, QWidget* next);
// The title sized to fit; the top row (LT, T, RT) starts 8 after it, button after button; the
// middle (L, C, R) and bottom rows (LB, B, RB) take the x of the button above.
// Order of `grid`: LT, T, RT, L, C, R, LB, B, RB.
void AlignmentGrid(QWidget* title, const std::array<QWidget*, 9>& grid);
// Every title sized to fit, then all set to the widest width; that width.
int WidenGroup(const std::vector<QWidget*>& titles);
// The slider fills the room between its title and its field's container, 8 on each side.
void SliderRow(QWidget* title, QWidget* slider, QWidget* field);
// The controls placed left to right, the first 8 after the title, each 8 after the previous one.
void ControlRow(QWidget* title, const std::vector<QWidget*>& controls);

}  // namespace texteditorlayout
