/*
 * Holds the destructor's single out-of-line definition, so member cleanup is compiled here.
 */
#include "timeline/CColorParameter.h"

CColorParameter::~CColorParameter() = default;
