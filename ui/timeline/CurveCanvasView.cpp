#include "timeline/CurveCanvasView.h"

CurveCanvasView::CurveCanvasView(QWidget* parent) : QWidget(parent) {}

CurveCanvasView::~CurveCanvasView() = default;
