/*
 * Defines an effect row purely by the style given to the base.
 */
#include "timeline/VEVideoEffectCellView.h"

VEVideoEffectCellView::VEVideoEffectCellView(QWidget* parent)
    : TrackRowCellView(
          RowStyle{.kind = TrackCellKind::Effect, .animatesAdditions = false, .hidesRemovedViews = true},
          parent) {}
