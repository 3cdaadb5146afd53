#include "shell/EditorPropertyPanels.h"

#include <QPointer>

#include <map>

namespace {

std::map<int, QPointer<EditorPropertyPane>>& Panels() {
    static std::map<int, QPointer<EditorPropertyPane>> panels;
    return panels;
}

}  // namespace

void RegisterPropertyPanel(int clipKind, EditorPropertyPane* panel) {
    if (panel == nullptr) {
        Panels().erase(clipKind);
        return;
    }
    Panels()[clipKind] = panel;
}

EditorPropertyPane* PropertyPanelForKind(int clipKind) {
    const auto it = Panels().find(clipKind);
    return it != Panels().end() ? it->second.data() : nullptr;
}
