#pragma once
// The inspector's panels of one application: made once at start-up in the application core's
// creation order, each with its module order, and registered with the core under its edit type
// (the core's table answers the attributes' panel lookups). The set owns the panels; it takes them
// out of the core's table and deletes them when it goes, after the core's last lookup when the set
// is a child of the application wrapper. Also answers which panel a clip needs. GUI thread only.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CApplication;
class MediaAttBaseViewController;
class MediaAttFoldViewController;
class PropertyMgrBaseWrapper;
class TimelineClipMirror;

class InspectorPanelSet : public QObject {
    Q_OBJECT
public:
    // `application` answers the core the panels are registered with (null once it has gone).
    explicit InspectorPanelSet(std::function<CApplication*()> application, QObject* parent = nullptr);
    ~InspectorPanelSet() override;

    // The panel of an edit type; null for 7 and types outside 0 to 10.
    MediaAttFoldViewController* panel(int editType) const;
    // The panel the clip needs: the one its attribute names, else the one of its media attribute's
    // edit type, the effect panel for effects and transitions; null when it has none.
    MediaAttBaseViewController* panelForClip(TimelineClipMirror* clip, const PropertyMgrBaseWrapper* wrapper) const;
    // Keeps `widget` (a host of a panel, e.g. the editor's pane around it) to the set's end: it is
    // deleted, when still alive, before the panels.
    void keepUntilEnd(QWidget* widget);

private:
    std::function<CApplication*()> application_;
    std::vector<QPointer<QWidget>> kept_;
    std::map<int, std::unique_ptr<MediaAttFoldViewController>> panels_;
};

// The edit type of a clip's media attribute (GetEditType), the effect panel's type for effects and
// transitions, else -1.
int InspectorEditTypeOfClip(const TimelineClipMirror* clip);
