#pragma once
// Buttons of the editor view's toolbars: image buttons with the four named images of a set
// ("<base>Nor", "<base>Down", "<base>On", "<base>Dis"); where the program has no image of that
// name a small glyph stands in, so the button stays visible. The names given are kept in the
// button's properties "image", "alternateImage", "mouseoverImage" and "disabledImage".

#include <QString>

class MouseOverButton;
class QWidget;

// A borderless 26 x 26 image button named `name` (object and accessible name) with the image set
// `base` and `glyph` drawn where an image is missing.
MouseOverButton* EditorImageButton(QWidget* parent, const QString& name, const QString& base, const QString& glyph);
// Sets the four images of a set on `button` (an empty base clears them).
void SetButtonImageSet(MouseOverButton* button, const QString& base, const QString& glyph);
