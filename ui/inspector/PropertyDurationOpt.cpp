#include "inspector/PropertyDurationOpt.h"

// The option's widget needs the kit's time field; without it the table has no duration module and
// the panels skip code 1.
void RegisterDurationOption() {}
