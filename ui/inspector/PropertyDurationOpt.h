#pragma once
// The duration option (module code 1) is registered by RegisterDurationOption when the kit's time
// field is part of the build; DurationPreparation holds its rules.

#include "inspector/DurationPreparation.h"

// Registers the duration option's maker in the module table (nothing without the time field).
void RegisterDurationOption();
