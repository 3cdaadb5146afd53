/*
 * Adds nothing to QWidget but a type to recognise.
 */
#include "controls/MorvantaView.h"

MorvantaView::MorvantaView(QWidget* parent) : QWidget(parent) {}
