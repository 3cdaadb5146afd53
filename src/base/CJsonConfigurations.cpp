/*
 * Holds the settings as a RapidJSON document in memory, which Load fills and Save writes out
 * whole. Typed getters go through Find and typed setters through SetValue; both split the key into
 * parts and walk down nested objects from the root. Load has to come first: without a document,
 * setters, Remove and Save return false and getters report nothing found. Changes stay in memory
 * until Save is called.
 */
#include "base/CJsonConfigurations.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstdio>

#include "base/AtomicFile.h"
#include "base/CLog.h"
#include "base/FileUtil.h"
#include "base/JsonReader.h"

namespace {

// "a//b" -> a, "", b; "/a" -> "", a; "a/" -> a; "" -> nothing.
std::vector<std::string> SplitKeyPath(const std::string& key) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = key.find('/', start);
        if (slash == std::string::npos) {
            parts.push_back(key.substr(start));
            break;
        }
        parts.push_back(key.substr(start, slash - start));
        start = slash + 1;
    }
    // Only one trailing empty part is dropped, so "a//" still yields a and "". The empty key
    // becomes an empty list, which callers refuse.
    if (!parts.empty() && parts.back().empty()) {
        parts.pop_back();
    }
    return parts;
}

// StringRef borrows the characters instead of copying them, which is enough for a search. `object`
// must be a JSON object, as RapidJSON requires for a member lookup.
rapidjson::Value::MemberIterator FindMember(rapidjson::Value& object, const std::string& name) {
    return object.FindMember(rapidjson::Value(rapidjson::StringRef(name.data(), name.size())));
}

// An earlier ".broken" file is removed first, so only the latest one is kept. The outcome of that
// removal is ignored, since usually there is nothing to remove.
void KeepBrokenFile(const std::string& path) {
    const std::string aside = path + ".broken";
    std::remove(aside.c_str());
    if (std::rename(path.c_str(), aside.c_str()) == 0) {
        FW_LOG(LOG_WARN, "settings file %s is unreadable; kept it as %s and started empty", path.c_str(),
               aside.c_str());
    } else {
        FW_LOG(LOG_ERROR, "settings file %s is unreadable and could not be moved aside", path.c_str());
    }
}

}  // namespace

CConfigurations* createConfigurations() {
    return new CJsonConfigurations();
}

// Returns true even for an empty or unparsable file, as the store is usable in either case. The
// old document is discarded, along with every pointer Find gave out from it.
bool CJsonConfigurations::Load(const std::string& path) {
    document_ = std::make_unique<rapidjson::Document>();
    path_ = path;
    const std::string text = ReadFileToString(path);
    bool broken = false;
    if (!text.empty()) {
        const JsonReadResult read = ParseJson(text, *document_);
        if (!read.ok) {
            FW_LOG(LOG_WARN, "settings file %s refused: %s", path.c_str(), read.error.c_str());
            broken = true;
        } else if (!document_->IsObject()) {
            broken = true;
        }
    }
    // Find, SetValue and Remove look up members at the root without checking its type, so the root
    // must be an object whatever the file held.
    if (text.empty() || broken) {
        document_->SetObject();
    }
    // Moving the file away keeps its content from being replaced by the next Save, which writes to
    // the same path.
    if (broken) {
        KeepBrokenFile(path);
    }
    return true;
}

bool CJsonConfigurations::Save() {
    if (!document_) {
        return false;
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    // Accept fails when the writer meets a value JSON cannot express; the file on disk is then
    // left untouched.
    if (!document_->Accept(writer) || buffer.GetSize() == 0) {
        return false;
    }
    return AtomicWriteFile(path_, std::string_view(buffer.GetString(), buffer.GetSize()));
}

// Returns a leaf value, never an object. With {"a":{"b":5}}, "a/b" gives the 5, while "a" gives
// null because it names an object, and "a/b/c" gives null because b has no members. The pointer
// refers into the document, so use it before the next change or Load.
const rapidjson::Value* CJsonConfigurations::Find(const std::string& key) const {
    if (!document_) {
        return nullptr;
    }
    const std::vector<std::string> parts = SplitKeyPath(key);
    if (parts.empty()) {
        return nullptr;
    }
    rapidjson::Value* current = document_.get();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        auto member = FindMember(*current, parts[i]);
        if (member == current->MemberEnd()) {
            return nullptr;
        }
        const bool last = (i + 1 == parts.size());
        if (member->value.IsObject()) {
            if (last) {
                return nullptr;
            }
            current = &member->value;
        } else {
            return last ? &member->value : nullptr;
        }
    }
    return nullptr;
}

// Walks the existing objects as far as the key goes, then either replaces a leaf or adds what is
// missing. `value` is moved from on success, and its strings must already belong to the document's
// allocator.
bool CJsonConfigurations::SetValue(const std::string& key, rapidjson::Value& value) {
    if (!document_) {
        return false;
    }
    const std::vector<std::string> parts = SplitKeyPath(key);
    if (parts.empty()) {
        return false;
    }
    auto& allocator = document_->GetAllocator();
    rapidjson::Value* current = document_.get();
    std::size_t i = 0;
    for (; i < parts.size(); ++i) {
        auto member = FindMember(*current, parts[i]);
        if (member == current->MemberEnd()) {
            break;
        }
        const bool last = (i + 1 == parts.size());
        if (member->value.IsObject()) {
            if (last) {
                return false;
            }
            current = &member->value;
            continue;
        }
        // A leaf in the middle of the path cannot be descended into, and a leaf at its end must be
        // of the same JSON type. Integers and doubles share the number type, so SetInt may replace
        // a double.
        if (!last || member->value.GetType() != value.GetType()) {
            return false;
        }
        member->value = value;  // moves; the member keeps its place
        return true;
    }
    // Build the missing chain from the innermost object outwards.
    rapidjson::Value chain(std::move(value));
    // parts[i] is the first missing name. For a/b/c where only a exists, i is 1: the loop wraps
    // the value as {c: value}, and the final AddMember hangs that under b inside a. When only the
    // last name is missing, the loop does not run.
    for (std::size_t j = parts.size() - 1; j > i; --j) {
        rapidjson::Value object(rapidjson::kObjectType);
        object.AddMember(
            rapidjson::Value(parts[j].c_str(), static_cast<rapidjson::SizeType>(parts[j].size()), allocator),
            chain, allocator);
        chain = std::move(object);
    }
    // Names are copied into the allocator, because `parts` is gone once this method returns.
    current->AddMember(
        rapidjson::Value(parts[i].c_str(), static_cast<rapidjson::SizeType>(parts[i].size()), allocator),
        chain, allocator);
    return true;
}

bool CJsonConfigurations::SetInt(const std::string& key, int value) {
    rapidjson::Value v(value);
    return SetValue(key, v);
}

bool CJsonConfigurations::SetString(const std::string& key, const std::string& value) {
    // Checked here as well as in SetValue, because copying the text already needs the document's
    // allocator.
    if (!document_) {
        return false;
    }
    rapidjson::Value v(value.c_str(), static_cast<rapidjson::SizeType>(value.size()),
                       document_->GetAllocator());
    return SetValue(key, v);
}

// Replaces the whole array rather than appending. An empty list is stored, but GetStringArray
// answers false for it.
bool CJsonConfigurations::SetStringArray(const std::string& key, const std::vector<std::string>& values) {
    if (!document_) {
        return false;
    }
    auto& allocator = document_->GetAllocator();
    rapidjson::Value array(rapidjson::kArrayType);
    for (const std::string& s : values) {
        array.PushBack(rapidjson::Value(s.c_str(), static_cast<rapidjson::SizeType>(s.size()), allocator),
                       allocator);
    }
    return SetValue(key, array);
}

bool CJsonConfigurations::SetDouble(const std::string& key, double value) {
    // JSON has no NaN or infinity; storing one would make the whole file unwritable.
    if (!std::isfinite(value)) {
        return false;
    }
    rapidjson::Value v(value);
    return SetValue(key, v);
}

// A number outside the range of int fails IsInt and yields the default.
int CJsonConfigurations::GetInt(const std::string& key, int defaultValue) {
    const rapidjson::Value* v = Find(key);
    return (v != nullptr && v->IsInt()) ? v->GetInt() : defaultValue;
}

std::string CJsonConfigurations::GetString(const std::string& key, const std::string& defaultValue) {
    const rapidjson::Value* v = Find(key);
    return (v != nullptr && v->IsString()) ? std::string(v->GetString(), v->GetStringLength()) : defaultValue;
}

// Appends to `values` without clearing it. True means that a non-empty array was found, even if
// none of its elements was a string.
bool CJsonConfigurations::GetStringArray(const std::string& key, std::vector<std::string>& values) {
    const rapidjson::Value* v = Find(key);
    if (v == nullptr || !v->IsArray() || v->Empty()) {
        return false;
    }
    // The store writes only strings; anything else in a hand-edited file is skipped.
    for (const auto& element : v->GetArray()) {
        if (element.IsString()) {
            values.emplace_back(element.GetString(), element.GetStringLength());
        }
    }
    return true;
}

// IsDouble looks at how the number is held, so one stored by SetInt yields the default here.
double CJsonConfigurations::GetDouble(const std::string& key, double defaultValue) {
    const rapidjson::Value* v = Find(key);
    return (v != nullptr && v->IsDouble()) ? v->GetDouble() : defaultValue;
}

// Removes a leaf only. A key naming an object is refused, and parent objects stay even when this
// empties them.
bool CJsonConfigurations::Remove(const std::string& key) {
    if (!document_) {
        return false;
    }
    const std::vector<std::string> parts = SplitKeyPath(key);
    if (parts.empty()) {
        return false;
    }
    rapidjson::Value* current = document_.get();
    // Stops at the object that holds the last name; for a key of one part that is the root itself.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        auto member = FindMember(*current, parts[i]);
        if (member == current->MemberEnd() || !member->value.IsObject()) {
            return false;
        }
        current = &member->value;
    }
    auto member = FindMember(*current, parts.back());
    if (member == current->MemberEnd() || member->value.IsObject()) {
        return false;
    }
    current->RemoveMember(member);  // the last member takes the removed one's place
    return true;
}
