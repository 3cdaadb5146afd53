/*
 * Gives editing tests a timeline whose clip lengths and positions are exact and whose states can
 * be compared as text. A resource's GetAttribute hands out an EditAttribute, Make builds a block
 * around it and sets its length, and the layout helpers put the block on a track. A later change
 * to the attribute reaches the block through NotifyListeners. RoundTrip then takes Json()
 * snapshots around a command, with the selection masked out. Attributes and resources count in
 * seconds, blocks and tracks in milliseconds.
 */
#pragma once
// An in-memory main timeline for the editing-command tests: a media attribute double that keeps
// its cut, speed and stream switches (and writes them, so that snapshots see them), a few library
// resources, helpers that lay clips, transitions and effects out, and a JSON snapshot.

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

#include "attr/MediaAttribute.h"
#include "model/AudioTrack.h"
#include "base/CBaseCommand.h"
#include "model/ImageFileBlock.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/OverlayTrack.h"
#include "model/TitleBlock.h"
#include "model/TransitionBlock.h"
#include "model/VideoEffectBlock.h"
#include "model/VideoEffectTrack.h"
#include "model/VideoTrack.h"
#include "resource/MediaFileResource.h"

// A clip attribute: a window [inSec, inSec + durationSec / speed-free) of a source of sourceSec.
class EditAttribute : public MediaAttribute {
public:
    // The window starts at the beginning of the source, since inSec stays 0 unless the resource
    // sets it afterwards.
    EditAttribute(Resource* resource, double durationSec, double sourceSec, int type)
        : MediaAttribute(resource), durationSec(durationSec), sourceSec(sourceSec), type(type) {}
    EditAttribute(const EditAttribute& other) = default;

    bool Init() override { return true; }
    double GetDuration() override { return durationSec; }
    // Both arguments are shifts in seconds: a positive startDeltaSec trims the front, a positive
    // endDeltaSec lengthens the end. With inSec 0 and 4 s, Cut(1, -0.5) gives inSec 1 and 4 - 0.5
    // - 1 = 2.5 s. A refused cut returns before anything is changed or announced.
    bool Cut(double startDeltaSec, double endDeltaSec) override {
        const double duration = durationSec + endDeltaSec - startDeltaSec;
        if (!acceptCut || duration <= 0.0) {
            return false;
        }
        inSec += startDeltaSec;
        durationSec = duration;
        NotifyListeners(ATTRIBUTE_CHANGE_TIMING);
        return true;
    }
    // The limits are shifts of the start, not positions. It can go back until the source begins,
    // and forward until 0.04 s of the clip is left.
    void StartCutLimit(double& minimumSec, double& maximumSec) override {
        minimumSec = -inSec;
        maximumSec = durationSec - 0.04;
    }
    // The end can come in until 0.04 s is left and go out to the end of the source. A 4 s window
    // at the start of a 60 s source gives -3.96 to 56.
    void EndCutLimit(double& minimumSec, double& maximumSec) override {
        minimumSec = -(durationSec - 0.04);
        maximumSec = sourceSec - inSec - durationSec;
    }
    // Sets the length alone: inSec stays, so the window keeps its start in the source. Zero and
    // negative lengths are refused, and so is any length while acceptPlayDuration is off.
    bool SetPlayDuration(double seconds) override {
        if (seconds <= 0.0 || !acceptPlayDuration) {
            return false;
        }
        durationSec = seconds;
        NotifyListeners(ATTRIBUTE_CHANGE_TIMING);
        return true;
    }
    ObjectAttribute* Clone() override { return new EditAttribute(*this); }
    // An attribute of another class, or null, fails the cast and leaves this one as it is. The
    // accept switches are not taken over and listeners are not told, whereas Clone copies the
    // switches as well.
    void CopyFrom(const ObjectAttribute* other) override {
        if (const auto* edit = dynamic_cast<const EditAttribute*>(other)) {
            durationSec = edit->durationSec;
            sourceSec = edit->sourceSec;
            inSec = edit->inSec;
            type = edit->type;
            audio = edit->audio;
            video = edit->video;
            label = edit->label;
        }
    }
    void* GetUI() override { return nullptr; }
    bool CanAdjustSpeed() override { return true; }
    bool setType(int value) override {
        type = value;
        return true;
    }
    int getType() override { return type; }
    bool setVideoIndex(int) override { return true; }
    int getVideoIndex() override { return 0; }
    bool setVideoEnabled(bool enabled) override {
        video = enabled;
        return true;
    }
    bool isVideoEnabled() override { return video; }
    bool setAudioIndex(int) override { return true; }
    int getAudioIndex() override { return 1; }
    bool setAudioEnabled(bool enabled) override {
        audio = enabled;
        return true;
    }
    bool isAudioEnabled() override { return audio; }
    ObjectAttribute* getVideoAttribute() override { return nullptr; }
    ObjectAttribute* getAudioAttribute() override { return nullptr; }
    ObjectAttribute* getSpeedAttribute() override { return nullptr; }

    // What is written here is what a snapshot can tell apart. A change to sourceSec or to the
    // accept switches does not show in Json().
    rapidjson::Value Serialization(rapidjson::Document& doc) override {
        auto& allocator = doc.GetAllocator();
        rapidjson::Value object(rapidjson::kObjectType);
        object.AddMember("version", 0, allocator);
        object.AddMember("type", type, allocator);
        object.AddMember("duration", durationSec, allocator);
        object.AddMember("in", inSec, allocator);
        object.AddMember("audio", audio, allocator);
        object.AddMember("video", video, allocator);
        // The allocator makes the value copy the text, so it does not point into label after this
        // attribute has changed or gone.
        object.AddMember("label", rapidjson::Value(label.c_str(), allocator), allocator);
        return object;
    }
    // Keys that are absent or of the wrong type keep the present value, and only a value that is
    // no object gives -1.
    int Deserialization(const rapidjson::Value& value) override {
        if (!value.IsObject()) {
            return -1;
        }
        const auto number = [&](const char* key, double& out) {
            if (value.HasMember(key) && value[key].IsNumber()) {
                out = value[key].GetDouble();
            }
        };
        number("duration", durationSec);
        number("in", inSec);
        if (value.HasMember("type") && value["type"].IsInt()) {
            type = value["type"].GetInt();
        }
        return 0;
    }

    // Announces an edit made by a test the way a property panel's edit reaches the block.
    void Edit(double newDurationSec) {
        // Assigns the length without the checks in SetPlayDuration, so the accept switches do not
        // hold it back. The notice must come after the assignment, because listeners read the new
        // length.
        durationSec = newDurationSec;
        NotifyListeners(ATTRIBUTE_CHANGE_TIMING);
    }

    double durationSec = 0.0;
    double sourceSec = 0.0;
    // Start of the window in the source, in seconds. Cut moves it together with the clip's front.
    double inSec = 0.0;
    int type = 3;
    bool audio = true;
    bool video = true;
    // Turn these off to make the attribute refuse a cut or a new length, and so see how a command
    // deals with the failure.
    bool acceptCut = true;
    bool acceptPlayDuration = true;
    std::string label = "edit";
};

// A probed media file; its clips start with its whole duration out of a 60 s source.
class EditMedia : public MediaFileResource {
public:
    EditMedia(const char* uuid, double durationSec, int32_t flags) : MediaFileResource(nullptr, uuid) {
        SetDuration(durationSec);
        setMediaType(flags);
        // Derived from the same flags as the media type, so the two cannot disagree.
        SetIsImage((flags & MEDIA_IMAGE) != 0);
        SetTitle(uuid);
    }
    ObjectAttribute* GetAttribute() override {
        const int32_t flags = GetMediaType();
        // The image flag is tested first and wins over the others. Then no video gives 2, no audio
        // gives 1 and both give 3, so the bench's sound is 2, silent is 1 and video is 3.
        const int type = (flags & MEDIA_IMAGE) != 0   ? 0
                         : (flags & MEDIA_VIDEO) == 0 ? 2
                         : (flags & MEDIA_AUDIO) == 0 ? 1
                                                      : 3;
        // Each call makes a new attribute, so two clips of one file can be cut and stretched
        // independently.
        return new EditAttribute(this, GetDuration(), 60.0, type);
    }
};

// Transitions, effects and titles: the type name chooses the block kind.
class EditResource : public Resource {
public:
    EditResource(const char* uuid, double durationSec, const char* typeName, uint64_t typeId)
        : Resource(uuid), durationSec_(durationSec), typeId_(typeId) {
        SetTypeName(typeName);
        SetTitle(uuid);
    }
    uint64_t GetTypeid() const override { return typeId_; }
    double GetDuration() override { return durationSec_; }
    // Cut from the middle of a long source, so both ends can grow.
    ObjectAttribute* GetAttribute() override {
        auto* attribute = new EditAttribute(this, durationSec_, 600.0, 1);
        // For the 3 s blur this leaves 300 s before the window and 600 - 300 - 3 = 297 s after it.
        attribute->inSec = 300.0;
        return attribute;
    }

private:
    double durationSec_ = 0.0;
    uint64_t typeId_ = 0;
};

// The timeline JSON with the selection bit taken out of every "status": commands select what
// they touch, which is not part of the edit's result.
inline void MaskSelection(rapidjson::Value& value) {
    if (value.IsObject()) {
        for (auto& member : value.GetObject()) {
            // Clears one bit and keeps the rest, so a block that becomes hidden still counts as a
            // difference. Other members are searched in turn, which finds a "status" at any depth.
            if (std::string(member.name.GetString()) == "status" && member.value.IsUint64()) {
                member.value.SetUint64(member.value.GetUint64() & ~uint64_t{GIS_SELECTED});
            } else {
                MaskSelection(member.value);
            }
        }
    } else if (value.IsArray()) {
        for (auto& element : value.GetArray()) {
            MaskSelection(element);
        }
    }
}

struct EditBench {
    EditBench() {
        timeline.UpdateVisibleRange(false, 0.0, 1e9);
        timeline.InitDefaultTracks();
        // The casts are unchecked and rely on the order in which InitDefaultTracks creates the
        // tracks, so a changed default set has to be followed here.
        main = static_cast<VideoTrack*>(timeline.GetChild(0));
        overlay = static_cast<OverlayTrack*>(timeline.GetChild(1));
        effects = static_cast<VideoEffectTrack*>(timeline.GetChild(2));
        audio = static_cast<AudioTrack*>(timeline.GetChild(3));
    }

    template <typename T>
    T* Make(Resource* resource, double durationMs) {
        // The length comes from durationMs, whatever the resource's own duration is, so one 4 s
        // video serves for clips of any length. The block belongs to nobody until the caller puts
        // it on a track.
        auto* block = new T(resource);
        block->SetUuid("");
        block->InitAttribute();
        block->SyncAttributeDuration(durationMs);
        return block;
    }

    // Appends a clip of durationMs to the main video track.
    MediaFileBlock* AddClip(double durationMs, Resource* resource = nullptr) {
        auto* block = Make<MediaFileBlock>(resource != nullptr ? resource : &video, durationMs);
        // No start is passed: clips on the main track follow one another, so lengths of 4000 and
        // 1000 put a third clip at 5000.
        main->InsertChild(-1, block);
        main->UpdateLength(nullptr);
        return block;
    }

    // A transition of durationMs after main clip `index` (between it and the next one, or trailing),
    // or before clip 0 (leading) with index -1.
    TransitionBlock* Link(int index, double durationMs) {
        auto* transition = Make<TransitionBlock>(&wipe, durationMs);
        // Index -1 leaves from null and makes clip 0 the target. After the last clip, to is null
        // instead. One of the two must exist, so the track needs a clip before this is called.
        auto* from = index >= 0 ? dynamic_cast<AbleVideoTrackBlock*>(main->GetChild(index)) : nullptr;
        auto* to = dynamic_cast<AbleVideoTrackBlock*>(main->GetChild(index + 1));
        // Between two clips the transition is centred on the junction: 1000 ms at a junction at
        // 4000 starts at 3500. A trailing one ends with its clip and a leading one starts with it,
        // so both lie wholly over that clip.
        if (from != nullptr && to != nullptr) {
            transition->SetStart(from->GetOwner()->GetEnd() - durationMs / 2.0);
        } else if (from != nullptr) {
            transition->SetStart(from->GetOwner()->GetEnd() - durationMs);
        } else {
            transition->SetStart(to->GetOwner()->GetStart());
        }
        if (from != nullptr) {
            from->SetOutTransition(transition);
        }
        if (to != nullptr) {
            to->SetInTransition(transition);
        }
        // The track receives the transition last, when its start and its links are already set.
        main->AddTransition(transition);
        return transition;
    }

    MediaFileBlock* AddOverlay(double startMs, double durationMs, OverlayTrack* track = nullptr) {
        auto* block = Make<MediaFileBlock>(&video, durationMs);
        (track != nullptr ? track : overlay)->AddBlock(block, startMs);
        return block;
    }

    VideoEffectBlock* AddEffect(double startMs, double durationMs) {
        auto* block = Make<VideoEffectBlock>(&blur, durationMs);
        block->SetTick(false);
        effects->AddBlock(block, startMs);
        return block;
    }

    MediaFileBlock* AddSound(double startMs, double durationMs) {
        auto* block = Make<MediaFileBlock>(&sound, durationMs);
        audio->AddBlock(block, startMs);
        return block;
    }

    // Null if the block's attribute is not an EditAttribute, as for a block not built from this
    // bench's resources.
    static EditAttribute* AttributeOf(BlockResource* block) {
        return dynamic_cast<EditAttribute*>(block->GetAttribute());
    }

    std::string Json() {
        // The document's allocator owns the memory behind value, so doc has to live until the text
        // is written.
        rapidjson::Document doc;
        rapidjson::Value value = timeline.Serialization(doc);
        MaskSelection(value);
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        value.Accept(writer);
        return buffer.GetString();
    }

    // Runs the command and checks that execute, undo, redo and undo move between the same two
    // states. Ends undone, so the command owns what it added and the test leaks nothing.
    bool RoundTrip(CBaseCommand* command, std::string* after = nullptr) {
        const std::string before = Json();
        if (!timeline.GetCommandManager().Call(command)) {
            // A refusal is a valid outcome for the caller to judge, but it must leave no trace. In
            // that case after is not written.
            EXPECT_EQ(Json(), before) << "a refused command changed the timeline";
            return false;
        }
        const std::string done = Json();
        // Without this, a command that does nothing would pass the comparisons below.
        EXPECT_NE(done, before);
        timeline.Undo();
        EXPECT_EQ(Json(), before) << "undo";
        timeline.Redo();
        EXPECT_EQ(Json(), done) << "redo";
        // The second undo shows that redo rebuilt what undo relies on, which a single undo cannot
        // show.
        timeline.Undo();
        EXPECT_EQ(Json(), before) << "second undo";
        if (after != nullptr) {
            *after = done;
        }
        return true;
    }

    // The resources are declared ahead of the timeline and so destroyed after it, because the
    // blocks on its tracks point to them.
    EditMedia video{"VIDEO", 4.0, MediaFileResource::MEDIA_VIDEO | MediaFileResource::MEDIA_AUDIO};
    EditMedia sound{"SOUND", 4.0, MediaFileResource::MEDIA_AUDIO};
    EditMedia silent{"SILENT", 4.0, MediaFileResource::MEDIA_VIDEO};
    EditResource wipe{"WIPE", 1.0, "VideoTransiResource", 0x7a};
    EditResource fade{"FADE", 1.0, "VideoTransiResource", 0x7a};
    EditResource blur{"BLUR", 3.0, "VideoEffectResource", 0x2e};
    MainTimeline timeline{nullptr};
    VideoTrack* main = nullptr;
    OverlayTrack* overlay = nullptr;
    VideoEffectTrack* effects = nullptr;
    AudioTrack* audio = nullptr;
};

// Three 4 s clips on the main track with a 1 s transition at each junction.
struct Chain : EditBench {
    // The clips start at 0, 4000 and 8000, the transitions run from 3500 to 4500 and from 7500 to
    // 8500. The middle clip therefore has 500 ms covered at each end and 3000 ms free.
    Chain() {
        a = AddClip(4000);
        b = AddClip(4000);
        c = AddClip(4000);
        ab = Link(0, 1000);
        bc = Link(1, 1000);
    }
    MediaFileBlock* a = nullptr;
    MediaFileBlock* b = nullptr;
    MediaFileBlock* c = nullptr;
    TransitionBlock* ab = nullptr;
    TransitionBlock* bc = nullptr;
};
