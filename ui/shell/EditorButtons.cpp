/*
 * Gives image buttons their four state pictures. Each picture is looked up under the base name
 * plus a suffix, and a glyph drawn in that state's colour replaces it when the lookup finds
 * nothing. EditorImageButton makes a button and hands it to SetButtonImageSet, which can be called
 * again later to switch or clear the set.
 */
#include "shell/EditorButtons.h"

#include <QPainter>
#include <QPixmap>

#include <string_view>

#include "controls/LSegmentControl.h"
#include "controls/MouseOverButton.h"

namespace {

QPixmap Glyph(const QString& glyph, const QColor& color) {
    QPixmap pixmap(26, 26);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(color);
    QFont font = painter.font();
    // Texts of three or more characters get 9 pixels instead of 15 so that they fit the 26-pixel
    // square.
    font.setPixelSize(glyph.size() > 2 ? 9 : 15);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
    return pixmap;
}

QPixmap ImageOr(const QString& name, const QString& glyph, const QColor& color) {
    const QPixmap named = NamedImage(name);
    return named.isNull() ? Glyph(glyph, color) : named;
}

}  // namespace

void SetButtonImageSet(MouseOverButton* button, const QString& base, const QString& glyph) {
    if (base.isEmpty()) {
        button->setImage(QPixmap());
        button->setAlternateImage(QPixmap());
        button->setMouseoverImage(QPixmap());
        button->setDisStateImage(QPixmap());
        // The recorded names are emptied along with the pictures, so a cleared button does not
        // still report its old set.
        for (const char* key : {"image", "alternateImage", "mouseoverImage", "disabledImage"}) {
            button->setProperty(key, QString());
        }
        return;
    }
    const struct {
        const char* key;
        const char* suffix;
        QColor color;
    } roles[] = {{"image", "Nor", QColor(0xb0, 0xb0, 0xb0)},
                 {"alternateImage", "Down", QColor(0xff, 0xff, 0xff)},
                 {"mouseoverImage", "On", QColor(0xeb, 0xeb, 0xeb)},
                 {"disabledImage", "Dis", QColor(0x55, 0x55, 0x55)}};
    for (const auto& role : roles) {
        const QString name = base + QString::fromLatin1(role.suffix);
        // The full name, such as "PlayNor" for the base "Play", is recorded even when the glyph is
        // what gets drawn.
        button->setProperty(role.key, name);
        const QPixmap image = ImageOr(name, glyph, role.color);
        // string_view compares the characters; == on two plain char pointers would compare
        // addresses.
        if (role.key == std::string_view("image")) {
            button->setImage(image);
        } else if (role.key == std::string_view("alternateImage")) {
            button->setAlternateImage(image);
        } else if (role.key == std::string_view("mouseoverImage")) {
            button->setMouseoverImage(image);
        } else {
            button->setDisStateImage(image);
        }
    }
}

MouseOverButton* EditorImageButton(QWidget* parent, const QString& name, const QString& base, const QString& glyph) {
    auto* button = new MouseOverButton(parent);
    button->setObjectName(name);
    button->setAccessibleName(name);
    // The same size as the drawn glyph pixmap.
    button->setFixedSize(26, 26);
    SetButtonImageSet(button, base, glyph);
    return button;
}
