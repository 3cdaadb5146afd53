#include "app/ProjectJson.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

std::string WriteJsonText(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 4);
    if (!value.Accept(writer)) {
        return std::string();
    }
    return std::string(buffer.GetString(), buffer.GetSize());
}

const char* GetProjectBundleExtension() { return "mfw"; }
const char* GetProjectFileExtension() { return "fwd"; }
