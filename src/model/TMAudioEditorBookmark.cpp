/*
 * Names the marker and makes clones keep this class.
 */
#include "model/TMAudioEditorBookmark.h"

TMAudioEditorBookmark::TMAudioEditorBookmark() {
    SetTypeName("AudioEidotrMark");
}

TMBookmark* TMAudioEditorBookmark::Clone() const {
    return new TMAudioEditorBookmark(*this);
}
