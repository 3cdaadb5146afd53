#pragma once
// One typed parameter of an effect item: current value, default, range and step, caption and the
// uniform that receives it. Titles, descriptions and uniform names are static text of the library.

#include <functional>
#include <string>

#include "effectapi/IVEProperty.h"

class VEProperty : public IVEProperty {
public:
    // int, double, vec2 and bool.
    VEProperty(VE_PROPERTY_TYPE kind, const char* title, const char* describe, double value, double value2,
               double min, double max, double step, const char* locName);
    // Colour.
    VEProperty(VE_PROPERTY_TYPE kind, const char* title, const char* describe, int red, int green, int blue,
               const char* locName);
    // Transition type.
    VEProperty(VE_PROPERTY_TYPE kind, const char* title, const char* describe, TRANSI_TYPE transiType,
               const char* locName);
    // Picture.
    VEProperty(VE_PROPERTY_TYPE kind, const char* title, const char* describe, const std::string& path,
               const char* locName);

    VE_PROPERTY_TYPE getPropertyType() override { return type_; }
    std::string getTitle() override;
    const char* getDescribe() override { return describe_; }

    bool getBool(bool* value, bool* isDefault) override;
    bool getInt(int* value, bool* isDefault, int* min, int* max) override;
    bool getDbl(double* value, bool* isDefault, double* min, double* max, double* step) override;
    bool getVec2(double* x, double* y, bool* isDefault, double* min, double* max, double* step) override;
    bool getColor(int* red, int* green, int* blue, bool* isDefault) override;
    bool getTransiType(TRANSI_TYPE* kind, bool* isDefault) override;
    bool getPic(std::string* path, bool* isDefault) override;

    bool setBool(bool value, bool* isDefault) override;
    bool setInt(int value, bool* isDefault) override;
    bool setDbl(double value, bool* isDefault) override;
    bool setVec2(double x, double y, bool* isDefault) override;
    bool setColor(int red, int green, int blue, bool* isDefault) override;
    bool setTranType(TRANSI_TYPE kind, bool* isDefault) override;
    bool setPic(const std::string& path, bool* isDefault) override;
    void reset() override;

    const char* getLocName() override { return locName_; }

    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    int Deserialization(const rapidjson::Value& value) override;

    // The untranslated title: also, less one trailing colon, the key in the item JSON.
    const char* id() const { return title_; }
    // Takes the other's current values (not its defaults, range, names or callback). The flag says
    // whether this transition-type property changed its kind.
    void copy(const VEProperty& other, bool* transiTypeChanged);
    void registerTimelineRefreshEvent(std::function<void()> refresh) { refreshEvent_ = std::move(refresh); }

    // The stored values as the effect draw reads them.
    double value() const { return value_; }
    double value2() const { return value2_; }
    int red() const { return red_; }
    int green() const { return green_; }
    int blue() const { return blue_; }

private:
    VEProperty(VE_PROPERTY_TYPE kind, const char* title, const char* describe, const char* locName);
    double clamp(double value) const;
    bool isDefaultValue() const;
    bool isDefaultVec2() const;
    bool isDefaultColor() const;

    VE_PROPERTY_TYPE type_;
    const char* title_;
    const char* describe_;
    double value_ = 0.0;
    double value2_ = 0.0;
    double defaultValue_ = 0.0;
    double defaultValue2_ = 0.0;
    double min_ = 0.0;
    double max_ = 1.0;
    double step_ = 0.01;
    int red_ = 0;
    int green_ = 0;
    int blue_ = 0;
    int defaultRed_ = 0;
    int defaultGreen_ = 0;
    int defaultBlue_ = 0;
    TRANSI_TYPE transiType_ = TRANSI_TYPE_DEFAULT;
    TRANSI_TYPE defaultTransiType_ = TRANSI_TYPE_DEFAULT;
    std::string picPath_;
    std::string defaultPicPath_;
    const char* locName_;
    std::function<void()> refreshEvent_;
};
