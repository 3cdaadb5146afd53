#pragma once
// What the playback engine asks of the video-effect library and the subtitle library about the
// attributes it holds: the effect items (transitions and video effects) and the title and subtitle
// attributes. Without an installed implementation the video-effect library's items (made by the
// filter manager) answer for themselves: their type, their first transition-type property, their
// duration, their release through the manager; an effect from a library resource is the resource's
// new attribute for its default duration. Any other attribute reads as a plain effect (type 0)
// without a transition type and is released by deleting it. A library that needs other answers
// (the subtitle library's titles) installs its implementation once at start-up, before any player
// or export exists.

#include "attr/ObjectAttribute.h"

class Resource;

struct TitleFrameRecord {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float angle = 0.0f;
};

class PlayerEffects {
public:
    static constexpr int kTransitionEffectType = 65542;
    static constexpr int kTransitionOverlap = 1;

    virtual ~PlayerEffects() = default;

    // The effect item's type (65542 marks a transition); 0 for an attribute that is not an item.
    virtual int effectType(ObjectAttribute* effect) = 0;
    // The value of the item's first transition-type property, or -1 when it has none.
    virtual int transitionType(ObjectAttribute* effect) = 0;
    virtual void setDuration(ObjectAttribute* effect, double seconds) = 0;
    // A private copy of the effect attribute registered for a library effect resource, given the
    // resource's default duration (written to `lengthSec`); owned by the caller; null when none.
    virtual ObjectAttribute* createFromResource(Resource* resource, double* lengthSec) = 0;
    // True for an effect item (released through the filter manager).
    virtual bool isItemVideoEffect(ObjectAttribute* attribute) = 0;
    // Hands an effect item back to the filter manager that made it.
    virtual void releaseItemVideoEffect(ObjectAttribute* effect) = 0;
    // Releases a title or subtitle attribute's GL resources and the attribute itself.
    virtual void releaseSubtitle(ObjectAttribute* attribute) = 0;
    // A title's frame {x, y, width, height, angle}: the corner with the smaller x and y and the size,
    // normalised to the canvas, and the angle in degrees; zeros for anything else.
    virtual TitleFrameRecord titleFrame(ObjectAttribute* /*attribute*/) { return {}; }
};

// The video-effect library's answers, which hold until another implementation is installed. A
// library that answers for its own attributes (the subtitle library) derives from this one so that
// the effect items keep their own answers.
class LibraryPlayerEffects : public PlayerEffects {
public:
    int effectType(ObjectAttribute* effect) override;
    int transitionType(ObjectAttribute* effect) override;
    void setDuration(ObjectAttribute* effect, double seconds) override;
    ObjectAttribute* createFromResource(Resource* resource, double* lengthSec) override;
    bool isItemVideoEffect(ObjectAttribute* attribute) override;
    void releaseItemVideoEffect(ObjectAttribute* effect) override;
    void releaseSubtitle(ObjectAttribute* attribute) override { delete attribute; }
};

// The installed implementation (never null: the effect library's answers until one is installed).
PlayerEffects& playerEffects();
// The installed subtitle library's frame of a title attribute (zeros for another attribute).
TitleFrameRecord PlayerTitleFrame(ObjectAttribute* attribute);
// Installs `effects` (not owned; null restores the effect library's answers). Call before any player exists.
void setPlayerEffects(PlayerEffects* effects);
