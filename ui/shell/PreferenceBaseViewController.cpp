/*
 * Supplies an empty storeSetting, so a pane with nothing to save need not override it.
 */
#include "shell/PreferenceBaseViewController.h"

PreferenceBaseViewController::PreferenceBaseViewController(QWidget* parent) : QWidget(parent) {}

PreferenceBaseViewController::~PreferenceBaseViewController() = default;

void PreferenceBaseViewController::storeSetting() {}
