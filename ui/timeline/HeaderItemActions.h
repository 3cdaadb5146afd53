#pragma once
// The actions a track header forwards to whoever connected them (the main editor view). A header
// holds no track state: each button flips its own look (lock, mute, visible) and calls the connected
// function with the header. An action left empty is "not connected": the control then does nothing,
// not even flip its look. The functions are held by the header; they must not own the header (no
// cycle): capture the receiver, never a shared owner of the header.

#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <optional>

class VEHeaderItemBaseViewController;

// One change of a track's percentage (volume or opacity).
struct HeaderTransparencyChange {
    // The value when the pop-up slider opened; absent for stepper changes.
    std::optional<int64_t> begin;
    // The new value.
    int64_t current = 0;
    // True for a final value (a stepper step, the pop-up's closing); false while the slider moves.
    bool confirm = true;

    // The change as a record with the keys "begin" (only when present), "current" and "confirm".
    QVariantMap toUserInfo() const;
    bool operator==(const HeaderTransparencyChange& other) const = default;
};

struct HeaderItemActions {
    using Action = std::function<void(VEHeaderItemBaseViewController* header)>;
    using TransparencyAction =
        std::function<void(VEHeaderItemBaseViewController* header, const HeaderTransparencyChange& change)>;

    Action insert;         // insert button
    Action deleteTrack;    // delete button
    Action drag;           // drag handle
    Action lock;           // lock button (flipped first; delete enabled exactly when unlocked)
    Action muteOrLink;     // mute button of the main video track (flipped first)
    Action hidden;         // visible button, mutes on audio tracks (flipped first)
    TransparencyAction transparency;  // stepper, percentage button's pop-up slider
};
