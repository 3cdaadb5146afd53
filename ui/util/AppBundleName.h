#pragma once
// The application's name as the system knows it ("" when none is set).

#include <QString>

QString AppBundleName();
