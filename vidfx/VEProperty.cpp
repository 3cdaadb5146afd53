/*
 * Holds one setting of an effect item: its current value, its default and, for numbers, a range
 * and step. Fields for all kinds sit side by side, and type_ decides which getter and setter
 * answer; a call for another kind returns false and changes nothing. Numeric setters reject or
 * limit input, while Deserialization() and copy() store what they get and leave the timeline
 * callback alone.
 */
#include "VEProperty.h"

#include <cmath>

#include "CVideoEffectFilter.h"
#include "base/JsonMember.h"

namespace {

constexpr double kEpsilon = 0.000001;

// Absorbs rounding error: 0.1 + 0.2 equals 0.3 here, though not with ==.
bool equalDbl(double a, double b) { return std::fabs(a - b) < kEpsilon; }

// A stored whole number: the double plus 0.1, truncated.
int wholeNumber(double value) { return static_cast<int>(value + 0.1); }

// Lets callers pass null for results they don't want. T is deduced from both arguments, so pointer
// and value must have exactly matching types.
template <typename T>
void setOutput(T* out, T value) {
    if (out != nullptr) {
        *out = value;
    }
}

}  // namespace

VEProperty::VEProperty(VE_PROPERTY_TYPE kind, const char* title, const char* describe, const char* locName)
    : type_(kind), title_(title), describe_(describe), locName_(locName) {}

// Like the other value constructors, sets current and default together, so a new property reports
// itself as default. The starting value is not held to the range.
VEProperty::VEProperty(VE_PROPERTY_TYPE kind, const char* title, const char* describe, double value,
                       double value2, double min, double max, double step, const char* locName)
    : VEProperty(kind, title, describe, locName) {
    value_ = defaultValue_ = value;
    value2_ = defaultValue2_ = value2;
    min_ = min;
    max_ = max;
    step_ = step;
}

VEProperty::VEProperty(VE_PROPERTY_TYPE kind, const char* title, const char* describe, int red, int green,
                       int blue, const char* locName)
    : VEProperty(kind, title, describe, locName) {
    red_ = defaultRed_ = red;
    green_ = defaultGreen_ = green;
    blue_ = defaultBlue_ = blue;
}

VEProperty::VEProperty(VE_PROPERTY_TYPE kind, const char* title, const char* describe, TRANSI_TYPE transiType,
                       const char* locName)
    : VEProperty(kind, title, describe, locName) {
    transiType_ = defaultTransiType_ = transiType;
}

VEProperty::VEProperty(VE_PROPERTY_TYPE kind, const char* title, const char* describe, const std::string& path,
                       const char* locName)
    : VEProperty(kind, title, describe, locName) {
    picPath_ = defaultPicPath_ = path;
}

// Translated on each call, so a change of language shows at once; title_ itself stays as it was.
std::string VEProperty::getTitle() { return CVideoEffectFilter::translate(title_ != nullptr ? title_ : ""); }

bool VEProperty::isDefaultValue() const { return equalDbl(value_, defaultValue_); }
bool VEProperty::isDefaultVec2() const { return isDefaultValue() && equalDbl(value2_, defaultValue2_); }
bool VEProperty::isDefaultColor() const {
    return red_ == defaultRed_ && green_ == defaultGreen_ && blue_ == defaultBlue_;
}

// As in the other getters, value is required and isDefault may be null. A stored number need not
// be exactly 1: a loaded 0.5 reads as true.
bool VEProperty::getBool(bool* value, bool* isDefault) {
    if (type_ != VE_PROPERTY_BOOL || value == nullptr) {
        return false;
    }
    *value = std::fabs(value_) >= kEpsilon;
    setOutput(isDefault, isDefaultValue());
    return true;
}

bool VEProperty::getInt(int* value, bool* isDefault, int* min, int* max) {
    if (type_ != VE_PROPERTY_INT || value == nullptr) {
        return false;
    }
    *value = wholeNumber(value_);
    setOutput(isDefault, isDefaultValue());
    setOutput(min, wholeNumber(min_));
    setOutput(max, wholeNumber(max_));
    return true;
}

bool VEProperty::getDbl(double* value, bool* isDefault, double* min, double* max, double* step) {
    if (type_ != VE_PROPERTY_DOUBLE || value == nullptr) {
        return false;
    }
    *value = value_;
    setOutput(isDefault, isDefaultValue());
    setOutput(min, min_);
    setOutput(max, max_);
    setOutput(step, step_);
    return true;
}

// Both components share one min, max and step, and isDefault is true only if both match their
// defaults.
bool VEProperty::getVec2(double* x, double* y, bool* isDefault, double* min, double* max, double* step) {
    if (type_ != VE_PROPERTY_VEC2 || x == nullptr || y == nullptr) {
        return false;
    }
    *x = value_;
    *y = value2_;
    setOutput(isDefault, isDefaultVec2());
    setOutput(min, min_);
    setOutput(max, max_);
    setOutput(step, step_);
    return true;
}

bool VEProperty::getColor(int* red, int* green, int* blue, bool* isDefault) {
    if (type_ != VE_PROPERTY_COLOR || red == nullptr || green == nullptr || blue == nullptr) {
        return false;
    }
    *red = red_;
    *green = green_;
    *blue = blue_;
    setOutput(isDefault, isDefaultColor());
    return true;
}

bool VEProperty::getTransiType(TRANSI_TYPE* kind, bool* isDefault) {
    if (type_ != VE_PROPERTY_TRANSI_TYPE || kind == nullptr) {
        return false;
    }
    *kind = transiType_;
    setOutput(isDefault, transiType_ == defaultTransiType_);
    return true;
}

bool VEProperty::getPic(std::string* path, bool* isDefault) {
    if (type_ != VE_PROPERTY_PICTURE || path == nullptr) {
        return false;
    }
    *path = picPath_;
    setOutput(isDefault, picPath_ == defaultPicPath_);
    return true;
}

bool VEProperty::setBool(bool value, bool* isDefault) {
    if (type_ != VE_PROPERTY_BOOL) {
        return false;
    }
    value_ = value ? 1.0 : 0.0;
    setOutput(isDefault, isDefaultValue());
    return true;
}

bool VEProperty::setInt(int value, bool* isDefault) {
    if (type_ != VE_PROPERTY_INT) {
        return false;
    }
    // An int out of range is refused and the old value kept, unlike setDbl(), which clamps: with a
    // range of 0 to 10, setInt(11) returns false.
    if (value < static_cast<int>(min_) || value > static_cast<int>(max_)) {
        return false;
    }
    value_ = value;
    setOutput(isDefault, isDefaultValue());
    return true;
}

double VEProperty::clamp(double value) const {
    if (value < min_ && !equalDbl(value, min_)) {
        value = min_;
    }
    if (value > max_ && !equalDbl(value, max_)) {
        value = max_;
    }
    return value;
}

bool VEProperty::setDbl(double value, bool* isDefault) {
    if (type_ != VE_PROPERTY_DOUBLE) {
        return false;
    }
    value_ = clamp(value);
    setOutput(isDefault, isDefaultValue());
    return true;
}

bool VEProperty::setVec2(double x, double y, bool* isDefault) {
    if (type_ != VE_PROPERTY_VEC2) {
        return false;
    }
    // Each component is limited on its own: in a range of 0 to 1, (-0.5, 2) is stored as (0, 1).
    value_ = clamp(x);
    value2_ = clamp(y);
    setOutput(isDefault, isDefaultVec2());
    return true;
}

bool VEProperty::setColor(int red, int green, int blue, bool* isDefault) {
    if (type_ != VE_PROPERTY_COLOR) {
        return false;
    }
    // Stored as given; the draw divides by 255, so components are meant to lie in 0 to 255.
    red_ = red;
    green_ = green;
    blue_ = blue;
    setOutput(isDefault, isDefaultColor());
    return true;
}

bool VEProperty::setTranType(TRANSI_TYPE kind, bool* isDefault) {
    if (type_ != VE_PROPERTY_TRANSI_TYPE) {
        return false;
    }
    // Compared before the overwrite, so setting the same kind again triggers no refresh.
    const bool changed = kind != transiType_;
    transiType_ = kind;
    setOutput(isDefault, transiType_ == defaultTransiType_);
    // Runs last, so a listener that reads the property sees the new kind. The second test skips
    // properties with no callback registered.
    if (changed && refreshEvent_) {
        refreshEvent_();
    }
    return true;
}

bool VEProperty::setPic(const std::string& path, bool* isDefault) {
    if (type_ != VE_PROPERTY_PICTURE) {
        return false;
    }
    picPath_ = path;
    setOutput(isDefault, picPath_ == defaultPicPath_);
    return true;
}

// Restores the fields of all kinds, which spares a switch on type_. refreshEvent_ is not called,
// even if the transition kind changes.
void VEProperty::reset() {
    value_ = defaultValue_;
    value2_ = defaultValue2_;
    red_ = defaultRed_;
    green_ = defaultGreen_;
    blue_ = defaultBlue_;
    transiType_ = defaultTransiType_;
    picPath_ = defaultPicPath_;
}

// Writes the fields of all kinds, so the object has the same members whatever type_ is. Its memory
// belongs to doc's allocator, so it must not outlive doc.
rapidjson::Value VEProperty::Serialization(rapidjson::Document& doc) {
    auto& allocator = doc.GetAllocator();
    rapidjson::Value object(rapidjson::kObjectType);
    object.AddMember("version", 0, allocator);
    object.AddMember("value", value_, allocator);
    object.AddMember("value2", value2_, allocator);
    object.AddMember("r", red_, allocator);
    object.AddMember("g", green_, allocator);
    object.AddMember("b", blue_, allocator);
    object.AddMember("transi_type", static_cast<int>(transiType_), allocator);
    // The allocator makes a copy of the path, so a later setPic() does not alter what was
    // serialized.
    object.AddMember("pic_path", rapidjson::Value(picPath_.c_str(), static_cast<rapidjson::SizeType>(picPath_.size()), allocator),
                     allocator);
    return object;
}

// Fails only for a non-object; a missing member leaves its field as it was.
int VEProperty::Deserialization(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return -1;
    }
    // Values come from a project file: a member of the wrong type keeps the current value. Read
    // values are stored as they are (no clamping, no callback).
    auto readNumber = [&](const char* key, double& target) {
        const rapidjson::Value* member = FindJsonMember(value, key);
        if (member != nullptr && member->IsNumber()) {
            target = member->GetDouble();
        }
    };
    auto readInt = [&](const char* key, int& target) {
        const rapidjson::Value* member = FindJsonMember(value, key);
        // Stricter than readNumber: 255 is read, but 255.0 or a number too big for int is skipped.
        if (member != nullptr && member->IsInt()) {
            target = member->GetInt();
        }
    };
    readNumber("value", value_);
    readNumber("value2", value2_);
    readInt("r", red_);
    readInt("g", green_);
    readInt("b", blue_);
    // readInt needs an int to write to, not an enum. Starting from the current kind means a
    // missing member writes the same kind back.
    int transi = transiType_;
    readInt("transi_type", transi);
    transiType_ = static_cast<TRANSI_TYPE>(transi);
    const rapidjson::Value* pic = FindJsonMember(value, "pic_path");
    if (pic != nullptr && pic->IsString()) {
        picPath_.assign(pic->GetString(), pic->GetStringLength());
    }
    return 0;
}

// Takes over values only; kind, title, range, defaults and callback stay this property's own.
// Kinds are not compared here, so the caller must do that first, as
// CUniversalItemVideoEffect::copy() does.
void VEProperty::copy(const VEProperty& other, bool* transiTypeChanged) {
    const TRANSI_TYPE before = transiType_;
    value_ = other.value_;
    value2_ = other.value2_;
    red_ = other.red_;
    green_ = other.green_;
    blue_ = other.blue_;
    transiType_ = other.transiType_;
    picPath_ = other.picPath_;
    // Reports the change instead of calling refreshEvent_, so that a caller copying many
    // properties can refresh once. Going from kind 1 to 2 gives true; a property of another type
    // gives false.
    setOutput(transiTypeChanged, type_ == VE_PROPERTY_TRANSI_TYPE && transiType_ != before);
}
