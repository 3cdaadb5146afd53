/*
 * Takes a first answer from the style name, then overrides both flags when fontconfig lists a face
 * with the given PostScript name. An empty name skips the lookup.
 */
#include "subeditors/text/TextFontFace.h"

#include <fontconfig/fontconfig.h>

#include "inspector/FontSelectController.h"

FontFaceLook FontFaceLookOf(const QString& postscriptName, const QString& styleName) {
    FontFaceLook look;
    look.bold = FontSelectController::IsBold(styleName);
    look.italic = FontSelectController::IsItalic(styleName);
    if (postscriptName.isEmpty()) {
        return look;
    }
    FcPattern* pattern = FcPatternCreate();
    const QByteArray name = postscriptName.toUtf8();
    FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(name.constData()));
    FcObjectSet* objects = FcObjectSetBuild(FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* faces = FcFontList(nullptr, pattern, objects);
    if (faces != nullptr && faces->nfont > 0) {
        // These values stay in place when the face yields no integer for a property, so it then
        // counts as regular and upright.
        int weight = FC_WEIGHT_REGULAR;
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(faces->fonts[0], FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(faces->fonts[0], FC_SLANT, 0, &slant);
        // Any weight from bold upwards counts as bold, so semi-bold does not. Every slant other
        // than roman counts as italic.
        look.bold = weight >= FC_WEIGHT_BOLD;
        look.italic = slant != FC_SLANT_ROMAN;
    }
    if (faces != nullptr) {
        FcFontSetDestroy(faces);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return look;
}
