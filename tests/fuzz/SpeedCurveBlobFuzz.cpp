// Fuzzes the speed-curve blob reader: a blob comes from a project file. Whatever the bytes, the
// reader must answer without touching memory it does not own, and an accepted blob must be a whole
// curve that evaluates and stores again. The same bytes also go through the speed model's stored
// form as Base64 text.

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "attr/CubicSpeed.h"
#include "attr/CubicBezierUtil.h"

namespace {

std::string ToBase64(const uint8_t* data, size_t size) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < size; i += 3) {
        const uint32_t n = (uint32_t{data[i]} << 16) | (i + 1 < size ? uint32_t{data[i + 1]} << 8 : 0) |
                           (i + 2 < size ? uint32_t{data[i + 2]} : 0);
        text += alphabet[(n >> 18) & 63];
        text += alphabet[(n >> 12) & 63];
        text += i + 1 < size ? alphabet[(n >> 6) & 63] : '=';
        text += i + 2 < size ? alphabet[n & 63] : '=';
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) {
        return 0;
    }
    CubicCurve* curve = CreateSpeedCurve(10000, 25.0f);
    if (!curve) {
        return 0;
    }
    if (DeserializeSpeedCurve(curve, data, static_cast<int32_t>(size)) == 0) {
        if (curve->num_point < 2 || curve->num_point > curve->capacity) {
            std::abort();
        }
        GetCurveValueAt(curve, curve->duration / 3);
        int32_t blobSize = 0;
        uint8_t* blob = SerializeSpeedCurve(curve, &blobSize);
        CubicCurve* again = CreateSpeedCurve(10000, 25.0f);
        if (!blob || !again || DeserializeSpeedCurve(again, blob, blobSize) != 0) {
            std::abort();
        }
        FreeSpeedCurve(again);
        std::free(blob);
    }
    FreeSpeedCurve(curve);

    // Through the model's stored form; a short file keeps the integration cheap.
    rapidjson::Document doc;
    doc.SetObject();
    rapidjson::Value base(rapidjson::kObjectType);
    base.AddMember("fileTotalDuration", 2.0, doc.GetAllocator());
    base.AddMember("fileCuttedDuration", 2.0, doc.GetAllocator());
    doc.AddMember("version", 0, doc.GetAllocator());
    doc.AddMember("baseData", base, doc.GetAllocator());
    const std::string text = ToBase64(data, size);
    doc.AddMember("curve", rapidjson::Value(text.c_str(), doc.GetAllocator()), doc.GetAllocator());
    CubicSpeed model(2.0, 25.0f);
    model.Deserialization(doc);
    return 0;
}
