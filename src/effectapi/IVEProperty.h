#pragma once
// One adjustable parameter of an effect item, as the host's parameter panel sees it.
//
// Every getter and setter first checks the kind; a getter also needs its first output. On another
// kind, or without that output, it answers false and writes nothing. Every is-default output is
// optional (null skips it); so are the range outputs.

#include <rapidjson/document.h>

#include <string>

#include "effectapi/VideoEffectTypes.h"

class IVEProperty {
public:
    virtual ~IVEProperty() = default;

    virtual VE_PROPERTY_TYPE getPropertyType() = 0;
    // The caption, translated.
    virtual std::string getTitle() = 0;
    virtual const char* getDescribe() = 0;

    virtual bool getBool(bool* value, bool* isDefault) = 0;
    virtual bool getInt(int* value, bool* isDefault, int* min, int* max) = 0;
    virtual bool getDbl(double* value, bool* isDefault, double* min, double* max, double* step) = 0;
    virtual bool getVec2(double* x, double* y, bool* isDefault, double* min, double* max, double* step) = 0;
    virtual bool getColor(int* red, int* green, int* blue, bool* isDefault) = 0;
    virtual bool getTransiType(TRANSI_TYPE* kind, bool* isDefault) = 0;
    virtual bool getPic(std::string* path, bool* isDefault) = 0;

    virtual bool setBool(bool value, bool* isDefault) = 0;
    // False, and nothing stored, outside the range.
    virtual bool setInt(int value, bool* isDefault) = 0;
    // Clamped to the range.
    virtual bool setDbl(double value, bool* isDefault) = 0;
    virtual bool setVec2(double x, double y, bool* isDefault) = 0;
    virtual bool setColor(int red, int green, int blue, bool* isDefault) = 0;
    // A new kind tells the item's timeline refresh callback.
    virtual bool setTranType(TRANSI_TYPE kind, bool* isDefault) = 0;
    virtual bool setPic(const std::string& path, bool* isDefault) = 0;
    // Every current value takes its default; nobody is told.
    virtual void reset() = 0;

    // The shader uniform that receives the value.
    virtual const char* getLocName() = 0;

    virtual rapidjson::Value Serialization(rapidjson::Document& doc) = 0;
    // 0, or -1 when the value is not an object. Members of the wrong type are skipped.
    virtual int Deserialization(const rapidjson::Value& value) = 0;
};
