#pragma once
// What the project record needs of the playback engine: the main preview player's settings object
// (canvas size, frame rate, background colour and the rest of what the player saves with the
// project) and the player that makes it. The playback engine implements both; the timeline
// wrapper registers the main player with the application (CApplication::SetMainPlayer).

#include <cstdint>

#include "base/CDataPersistence.h"

class IPlayerInfo : public CDataPersistence {
public:
    virtual void SetResolution(int width, int height) = 0;
    // Stores -1 / 1 when either value is not positive or the rate reaches 1000.
    virtual void SetFrameRate(int numerator, int denominator) = 0;
    virtual void SetBackgroundColor(uint8_t red, uint8_t green, uint8_t blue) = 0;
    virtual void GetResolution(int& width, int& height) = 0;
    virtual void GetFrameRate(int& numerator, int& denominator) = 0;
    virtual void GetBackgroundColor(uint8_t& red, uint8_t& green, uint8_t& blue) = 0;
};

class IMainPlayer {
public:
    virtual ~IMainPlayer() = default;
    // New settings bound to the player (the caller owns them); resets its canvas to 1920 x 1080.
    virtual IPlayerInfo* CreatePlayerInfo() = 0;
};
