#pragma once
// The inspector editors by edit type, the option modules each editor shows, and the two fixed
// tables of project sizes the windows offer.

#include <cstdint>
#include <functional>
#include <vector>

// Edit types 0 to 10 have editors (7 has none); 11 stands for no editor.
inline constexpr int kEditTypeNone = 11;

// The option module identifiers of an edit type's editor, in order (0, 1 for an unknown type).
std::vector<int> GetSubmodulesOrder(int editType);

// Makes the editor of an edit type with its module order; the user interface provides it.
using EditorFactory = std::function<void*(int editType, const std::vector<int>& moduleOrder)>;

// The edit types InitEditors creates, in creation order.
const std::vector<int>& EditorCreationOrder();

struct BuiltinResolution {
    int32_t width;
    int32_t height;
    float ratio_w;
    float ratio_h;
    const char* tag;   // may be null
    const char* icon;
    uint8_t separator;
};

// false: the table of the new-project window; true: that of the editor's resolution picker.
std::vector<BuiltinResolution> GetBuiltinResolutions(bool picker);
