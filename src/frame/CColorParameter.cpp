/*
 * Defines the virtual destructor out of line, in this source file.
 */
#include "frame/CColorParameter.h"

CColorParameter::~CColorParameter() = default;
