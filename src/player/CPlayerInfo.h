#pragma once
// The main preview's settings as the project keeps them: canvas size, frame rate, clear colour,
// reference lines with their shown and locked states, and volume. It reads and writes them straight
// from and into its player, and is stored as the project file's member "player". The project record
// owns it; without a player (the player went first) it is inert.

#include <cstdint>

#include "app/PlayerInfo.h"

class CPlayer;

class CPlayerInfo : public IPlayerInfo {
public:
    explicit CPlayerInfo(CPlayer* player);
    ~CPlayerInfo() override;
    CPlayerInfo(const CPlayerInfo&) = delete;
    CPlayerInfo& operator=(const CPlayerInfo&) = delete;

    // A null value without a player.
    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    // -1 for a value that is not an object or without a player; ill-typed members count as missing.
    int Deserialization(const rapidjson::Value& value) override;

    void setResolution(int32_t width, int32_t height);
    // Invalid rates are stored as -1/1 (follow the content).
    void setFrameRate(int32_t num, int32_t den);
    // 0-255 each, opaque.
    void setClearColor(int32_t r, int32_t g, int32_t b);
    void getResolution(int32_t* width, int32_t* height);
    void getFrameRate(int32_t* num, int32_t* den);
    void getClearColor(uint8_t* r, uint8_t* g, uint8_t* b);

    // IPlayerInfo, as the project record calls it.
    void SetResolution(int width, int height) override { setResolution(width, height); }
    void SetFrameRate(int numerator, int denominator) override { setFrameRate(numerator, denominator); }
    void SetBackgroundColor(uint8_t red, uint8_t green, uint8_t blue) override { setClearColor(red, green, blue); }
    void GetResolution(int& width, int& height) override { getResolution(&width, &height); }
    void GetFrameRate(int& numerator, int& denominator) override { getFrameRate(&numerator, &denominator); }
    void GetBackgroundColor(uint8_t& red, uint8_t& green, uint8_t& blue) override { getClearColor(&red, &green, &blue); }

    // The player is going away.
    void unbind() { player = nullptr; }

private:
    CPlayer* player = nullptr;
};
