#pragma once
// The playable form of a timeline, a clip or a library resource: source tracks (one per timeline
// track and kind) whose sources are arranged into lanes, and the map itself as a source, so that a
// map can sit on a track of another map.
//
// Until a track builds its lanes, the sources added to it belong to the track; afterwards each
// belongs to exactly one lane list or to the track's zero-length list.

#include <map>
#include <string>
#include <vector>

#include "player/PlayerSource.h"

class MediaList;

class SourceTrack {
public:
    SourceTrack() = default;
    ~SourceTrack();
    SourceTrack(const SourceTrack&) = delete;
    SourceTrack& operator=(const SourceTrack&) = delete;

    void addSource(PlayerSource* source);
    void addEffect(PlayerSource* source);
    void addCarrier(PlayerSource* source) { carrierList.push_back(source); }
    void buildLists();
    bool isEmpty() const { return sourceList.empty() && effectList.empty(); }
    void clipLists(double a, double b);
    SourceTrack* clone() const;
    void watch(ItemWatcher* watcher);
    SourceTrack* subTrack();
    bool hasSubTrack() const { return sub != nullptr; }
    void setOwner(SourceMap* map) { owner = map; }
    SourceMap* getOwner() const { return owner; }
    double getEnd() const { return end; }
    void setEnd(double t) { end = t; }
    // The latest end of a source that enters a lane (before the lanes are built).
    double latestSourceEnd() const;
    // Transitions prepared and not laid out yet (TransitionLayout.h); the end the track will have
    // is then its end.
    bool transitionsPending() const { return pendingTransitions; }
    void setTransitionsPending(bool pending) { pendingTransitions = pending; }

    std::vector<PlayerSource*>& sources() { return sourceList; }
    std::vector<SourceMap*>& nestedMaps() { return nestedMapList; }
    std::vector<PlayerSource*>& effects() { return effectList; }
    std::vector<PlayerSource*>& transitions() { return transitionList; }
    std::vector<PlayerSource*>& carriers() { return carrierList; }
    std::vector<SourceList*>& mediaLists() { return mediaListVector; }
    std::vector<SourceList*>& effectLists() { return effectListVector; }
    const std::vector<PlayerSource*>& zeroLengthSources() const { return zeroLength; }
    void setAttachment(const std::string& name, void* pointer) { attachments[name] = pointer; }
    void* getAttachment(const std::string& name) const;

private:
    // Lanes of `input` into `output`; returns the latest lane end.
    template <typename ListType>
    double buildLanes(std::vector<PlayerSource*>& input, std::vector<SourceList*>& output, bool& built);

    std::vector<PlayerSource*> sourceList;
    std::vector<SourceMap*> nestedMapList;
    std::vector<PlayerSource*> effectList;
    std::vector<PlayerSource*> transitionList;
    std::vector<PlayerSource*> carrierList;
    std::vector<SourceList*> mediaListVector;
    std::vector<SourceList*> effectListVector;
    double end = 0.0;
    std::map<std::string, void*> attachments;
    std::vector<PlayerSource*> zeroLength;
    SourceMap* owner = nullptr;
    SourceTrack* sub = nullptr;
    bool sourcesBuilt = false;  // the lanes (or zeroLength) own `sourceList`
    bool effectsBuilt = false;  // likewise for `effectList`
    bool pendingTransitions = false;
};

class SourceMap : public PlayerSource {
public:
    SourceMap() = default;
    ~SourceMap() override;

    void addTrack(SourceTrack* track);
    void addEffectTrack(SourceTrack* track);
    void addSubtitleTrack(SourceTrack* track);
    const std::vector<SourceTrack*>& tracks() const { return trackList; }
    const std::vector<SourceTrack*>& effectTracks() const { return effectTrackList; }
    const std::vector<SourceTrack*>& subtitleTracks() const { return subtitleTrackList; }

    void layout(double startSec);
    // A layout left to the thread that plays the map: the map takes the duration it will have
    // (its main track's transitions prepared, see TransitionLayout.h) and builds no lanes until
    // finishLayout, which lays out the transitions, the lanes and the clipping of layout(0) and
    // clip(-1, -1); false when nothing was left to do. Nothing reads the map's lanes before.
    void deferLayout();
    bool finishLayout();
    bool isLayoutDeferred() const { return layoutDeferred; }
    bool clip(double a, double b) override;
    PlayerSource* clone() const override;
    void watch(ItemWatcher* watcher) override;
    SourceMap* asMap() override { return this; }
    // The media lanes of the whole map in decoding order, gathered on the first call that finds
    // any; `attributesOut` receives the block attributes in use when the gathering runs.
    std::vector<MediaList*> getSources(std::vector<ObjectAttribute*>* attributesOut);
    // Opens the media of every gathered lane; stops when the watcher turns invalid.
    void prepare(ItemWatcher* watcher);

private:
    void gather(std::vector<MediaList*>& out, std::vector<ObjectAttribute*>* attributesOut);

    std::vector<MediaList*> sourceLists;
    std::vector<SourceTrack*> trackList;
    std::vector<SourceTrack*> effectTrackList;
    std::vector<SourceTrack*> subtitleTrackList;
    bool layoutDeferred = false;
};
