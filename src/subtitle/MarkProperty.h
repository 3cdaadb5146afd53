#pragma once
// The title property object (IMarkProperty) over a title and its text box at creation.

#include "subtitle/IMarkProperty.h"

class MarkAttributeImpl;
class TextView;

IMarkProperty* CreateMarkProperty(MarkAttributeImpl* title, TextView* textView);
