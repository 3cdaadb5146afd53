// The recent-project entries and the static catalogues the windows read from the application
// wrapper: extensions, keyboard shortcuts, built-in resolutions, the saved subtitle styles' folder.
#include <QDir>
#include <QKeySequence>

#include "app/CMacApplication.h"
#include "app/EditorRegistry.h"
#include "app/ProjectJson.h"
#include "bridge/RCTProject.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "util/Localize.h"

namespace {

// Name, folder and project file must all match, so two projects that share a name but lie in
// different folders stay distinct. The engine's strings are read as UTF-8 before they are
// compared.
bool SameEntry(const ProjectInfo& project, const RCTProject& entry) {
    return QString::fromStdString(project.name) == entry.name() &&
           QString::fromStdString(project.folder) == entry.path() &&
           QString::fromStdString(project.projectFile) == entry.projectFilePath();
}

}  // namespace

std::vector<std::shared_ptr<RCTProject>> VideoEditorAppWrapper::recentProjs() const {
    std::vector<std::shared_ptr<RCTProject>> entries;
    const std::vector<ProjectInfo> recent = appHandle_->GetRecentProjects();
    // The second argument is the entry's position in the engine's list at this moment. It goes
    // stale once an entry is removed, which is why deleteRCTProject searches again by content.
    for (size_t i = 0; i < recent.size(); ++i) {
        entries.push_back(std::make_shared<RCTProject>(recent[i], static_cast<int>(i)));
    }
    return entries;
}

// Only the entry of the open project is refused; with no project open, every entry may be deleted.
bool VideoEditorAppWrapper::canDeleteProject(const RCTProject& project) const {
    const ProjectInfo* open = appHandle_->GetCurrentProject();
    return open == nullptr || !SameEntry(*open, project);
}

// The engine removes by position, so the position is looked up in a freshly read list. The loop
// must end after the removal because the later entries move up by one. An entry that is no longer
// listed changes nothing.
void VideoEditorAppWrapper::deleteRCTProject(const RCTProject& project) {
    const std::vector<ProjectInfo> recent = appHandle_->GetRecentProjects();
    for (size_t i = 0; i < recent.size(); ++i) {
        if (SameEntry(recent[i], project)) {
            appHandle_->RemoveRecentProject(static_cast<unsigned>(i));
            return;
        }
    }
}

QString VideoEditorAppWrapper::projectBundleExtension() { return QString::fromLatin1(GetProjectBundleExtension()); }

QString VideoEditorAppWrapper::projectFileExtension() { return QString::fromLatin1(GetProjectFileExtension()); }

QList<QVariantMap> VideoEditorAppWrapper::shortCuts() {
    // The keys as this platform's menus show them.
    static const char* const kRows[][2] = {
        {"New Project", "Ctrl+N"},
        {"Open Project", "Ctrl+O"},
        {"Save Project", "Ctrl+S"},
        {"Save Project As", "Ctrl+Shift+S"},
        {"Archive Project", "Ctrl+Shift+A"},
        {"Close Project", "Ctrl+Shift+W"},
        {"Export", "Ctrl+E"},
        {"Export Video", "Ctrl+Alt+E"},
        {"Export Audio", "Ctrl+Shift+E"},
        {"Import File", "Ctrl+I"},
        {"Preferences", "Ctrl+,"},
        {"Check for Updates", "Ctrl+U"},
        {"Quit", "Ctrl+Q"},
        {"Undo", "Ctrl+Z"},
        {"Redo", "Ctrl+Shift+Z"},
        {"Copy", "Ctrl+C"},
        {"Cut", "Ctrl+X"},
        {"Paste", "Ctrl+V"},
        {"Delete", "Backspace"},
        {"Ripple Delete", "Shift+Backspace"},
        {"Split", "Ctrl+B"},
        {"Split All", "Ctrl+Shift+B"},
        {"Play/Pause", "Space"},
        {"Stop", "Ctrl+/"},
        {"Previous Frame", "Left"},
        {"Next Frame", "Right"},
        {"Add Marker in Clip", "M"},
        {"Add Marker in Timeline", "Shift+M"},
    };
    QList<QVariantMap> table;
    for (const auto& row : kRows) {
        // The rows are written in Qt's portable form, so "Ctrl+S" is parsed as such and then
        // printed the way the platform shows it; on macOS that is the Command symbol with S.
        const QString keys = QKeySequence(QString::fromLatin1(row[1]), QKeySequence::PortableText)
                                 .toString(QKeySequence::NativeText);
        table.push_back({{QStringLiteral("name"), QString::fromLatin1(row[0])}, {QStringLiteral("shortcut"), keys}});
    }
    // The modifier alone, without the "+" a key would follow.
    QString modifier = QKeySequence(Qt::CTRL).toString(QKeySequence::NativeText);
    // A native text of "Ctrl+" becomes "Ctrl"; a text that does not end in a plus stays whole.
    if (modifier.endsWith('+')) {
        modifier.chop(1);
    }
    // A scroll gesture is no key, so QKeySequence cannot print it. The row is put together by hand
    // and comes last.
    table.push_back({{QStringLiteral("name"), QStringLiteral("Zoom in/out Timeline")},
                     {QStringLiteral("shortcut"), modifier + " " + LocalizedString(QStringLiteral("Mouse Scroll"))}});
    return table;
}

// Any variant other than 0 selects the same table: 1 and 2 give equal rows.
QList<QVariantMap> VideoEditorAppWrapper::buildinResolutions(int variant) {
    QList<QVariantMap> table;
    for (const BuiltinResolution& record : GetBuiltinResolutions(variant != 0)) {
        // A null tag or icon becomes an empty string, so readers need no null check. The separator
        // keeps its unsigned char type inside the variant.
        table.push_back({
            {QStringLiteral("width"), record.width},
            {QStringLiteral("height"), record.height},
            {QStringLiteral("ratio_w"), record.ratio_w},
            {QStringLiteral("ratio_h"), record.ratio_h},
            {QStringLiteral("tag"), QString::fromUtf8(record.tag != nullptr ? record.tag : "")},
            {QStringLiteral("icon"), QString::fromUtf8(record.icon != nullptr ? record.icon : "")},
            {QStringLiteral("separator"), QVariant::fromValue<unsigned char>(record.separator)},
        });
    }
    return table;
}

QString VideoEditorAppWrapper::subStyleSavePath() const {
    const QString path = QString::fromStdString(appHandle_->GetUserPluginPath()) + "/sub_styles";
    // mkpath also makes missing parent folders and leaves an existing folder alone, so this may
    // run on each call.
    QDir().mkpath(path);
    return path;
}
