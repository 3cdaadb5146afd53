/*
 * Straightens or bends a picture radially around a focal point, with a strength worked out from
 * three lens angles plus a free second coefficient. The angles usually come from a camera table
 * read from a JSON file and shared by all instances: choosing a camera chooses a lens, and
 * choosing a lens copies that row's angles into the instance. Rendering uses the copied angles
 * alone, so it does not need the table. Table access goes through one mutex, and readers work on a
 * snapshot that a reload or unload cannot change under them.
 */
#include "vfilter/CLensCorrection.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "base/CLog.h"
#include "base/JsonMember.h"
#include "base/JsonReader.h"
#include "gl/CVideoFilterMgr.h"
#include "gl/ShaderCompiler.h"
#include "platform/AppFolders.h"
#include "vfilter/FilterProgramSet.h"
#include "vfilter/PropertyJson.h"

namespace {

// Tolerance for telling whether a value still equals its default, so rounding in an edit or a
// saved number does not count as a change.
constexpr double kLensCorrectionEpsilon = 1e-6;

struct Translation {
    std::string defaultText;
    std::map<std::string, std::string> texts;  // language code -> text
};

struct CameraTable {
    std::vector<FishEyeCamera> cameras;
    std::map<std::string, Translation> translations;
};

// The table is replaced whole under the mutex and read through snapshots.
std::mutex& tableMutex() {
    static std::mutex mutex;
    return mutex;
}

// Starts with an empty table and is later given other tables, never null, so readers can
// dereference a snapshot without a check. The caller must hold tableMutex().
std::shared_ptr<const CameraTable>& tableSlot() {
    static std::shared_ptr<const CameraTable> table = std::make_shared<CameraTable>();
    return table;
}

// The camera file the table in the slot was read from, empty while none was read. A missing or
// unreadable file counts as read too: it is not looked for again for every new clip, only when
// the file's path changes or the table is unloaded.
std::string& tablePath() {
    static std::string path;
    return path;
}

// The bundle path that file's path was worked out from: while it stays, a new clip's question is
// answered without building the path again.
std::string& tableBundle() {
    static std::string bundle;
    return bundle;
}

// Copies the shared pointer under the lock; the copy keeps that table alive after the slot is
// replaced. The mutex is not recursive, so code that already holds it must use tableSlot() and not
// call this.
std::shared_ptr<const CameraTable> table() {
    std::lock_guard<std::mutex> lock(tableMutex());
    return tableSlot();
}

// Appends the usable rows to the list and goes on after a bad one, so one broken row does not cost
// the camera its other lenses. A row lacking a member is dropped silently, a mistyped one with a
// warning.
bool parseFovList(const rapidjson::Value& rows, const std::string& cameraId, std::vector<FishEyeFov>& out) {
    for (const rapidjson::Value& row : rows.GetArray()) {
        if (!row.IsObject()) {
            FW_LOG(LOG_WARN, "fish-eye camera %s: a field of view that is not an object is skipped", cameraId.c_str());
            continue;
        }
        const rapidjson::Value* lens = FindJsonMember(row, "lens");
        FishEyeFov fov;
        using namespace property_json;
        if (lens == nullptr || FindJsonMember(row, "h") == nullptr || FindJsonMember(row, "v") == nullptr ||
            FindJsonMember(row, "d") == nullptr) {
            continue;  // incomplete rows are left out
        }
        if (!lens->IsString() || !readDouble(row, "h", fov.h) || !readDouble(row, "v", fov.v) ||
            !readDouble(row, "d", fov.d)) {
            FW_LOG(LOG_WARN, "fish-eye camera %s: a field of view with a mistyped member is skipped",
                   cameraId.c_str());
            continue;
        }
        fov.lens.assign(lens->GetString(), lens->GetStringLength());
        out.push_back(std::move(fov));
    }
    return true;
}

// A camera row: false when it lacks "id", "16_9" or "4_3" or has them of the wrong type.
bool parseCamera(const rapidjson::Value& object, FishEyeCamera& camera) {
    if (!object.IsObject()) {
        FW_LOG(LOG_WARN, "fish-eye camera table: an entry that is not an object is skipped");
        return false;
    }
    const rapidjson::Value* id = FindJsonMember(object, "id");
    const rapidjson::Value* wide = FindJsonMember(object, "16_9");
    const rapidjson::Value* narrow = FindJsonMember(object, "4_3");
    if (id == nullptr || wide == nullptr || narrow == nullptr) {
        return false;
    }
    if (!id->IsString() || !wide->IsArray() || !narrow->IsArray()) {
        FW_LOG(LOG_WARN, "fish-eye camera table: a camera with a mistyped member is skipped");
        return false;
    }
    camera.id.assign(id->GetString(), id->GetStringLength());
    // The id has to be set by now, since the warnings for bad rows name the camera by it. A list
    // that ends up empty does not reject the camera.
    parseFovList(*wide, camera.id, camera.fov16_9);
    parseFovList(*narrow, camera.id, camera.fov4_3);
    return true;
}

void parseTranslations(const rapidjson::Value& translate, std::map<std::string, Translation>& out) {
    for (const auto& member : translate.GetObject()) {
        const std::string id(member.name.GetString(), member.name.GetStringLength());
        if (!member.value.IsObject()) {
            FW_LOG(LOG_WARN, "fish-eye camera table: the translations of %s are not an object", id.c_str());
            continue;
        }
        Translation entry;
        // The id itself is the last resort for display, so an entry without a single usable text
        // still shows something.
        entry.defaultText = id;
        for (const auto& text : member.value.GetObject()) {
            if (text.value.IsString()) {
                entry.texts[std::string(text.name.GetString(), text.name.GetStringLength())] =
                    std::string(text.value.GetString(), text.value.GetStringLength());
            }
        }
        // A repeated id replaces the earlier entry whole; the texts of the two are not merged.
        out[id] = std::move(entry);
    }
}

// Returns a table in every case: an unreadable file, a root that is not an object or a missing
// "cameras" list gives an empty one. Translations are read after the cameras, so without that list
// they are left out too.
std::shared_ptr<CameraTable> readCameraFile(const std::string& path) {
    auto loaded = std::make_shared<CameraTable>();
    rapidjson::Document doc;
    const JsonReadResult result = ReadJsonFile(path, doc);
    if (!result.ok) {
        FW_LOG(LOG_WARN, "fish-eye camera table %s not read: %s", path.c_str(), result.error.c_str());
        return loaded;
    }
    if (!doc.IsObject()) {
        FW_LOG(LOG_WARN, "fish-eye camera table %s is not a JSON object", path.c_str());
        return loaded;
    }
    const rapidjson::Value* cameras = FindJsonMember(doc, "cameras");
    if (cameras == nullptr || !cameras->IsArray()) {
        FW_LOG(LOG_WARN, "fish-eye camera table %s has no \"cameras\" list", path.c_str());
        return loaded;
    }
    for (const rapidjson::Value& object : cameras->GetArray()) {
        FishEyeCamera camera;
        if (parseCamera(object, camera)) {
            loaded->cameras.push_back(std::move(camera));
        }
    }
    const rapidjson::Value* translate = FindJsonMember(doc, "translate");
    if (translate != nullptr && translate->IsObject()) {
        parseTranslations(*translate, loaded->translations);
    }
    return loaded;
}

// The result points into the given table, so the caller must hold its snapshot for as long as the
// pointer is used. With duplicate ids the first camera wins.
const FishEyeCamera* findCamera(const CameraTable& cameras, const std::string& id) {
    const auto found = std::find_if(cameras.cameras.begin(), cameras.cameras.end(),
                                    [&](const FishEyeCamera& camera) { return camera.id == id; });
    return found != cameras.cameras.end() ? &*found : nullptr;
}

// The row of a camera's list for the aspect; null when either is missing.
const FishEyeFov* findFov(const CameraTable& cameras, const std::string& cameraId, const std::string& lens,
                          bool narrow) {
    const FishEyeCamera* camera = findCamera(cameras, cameraId);
    if (camera == nullptr) {
        return nullptr;
    }
    const auto& rows = narrow ? camera->fov4_3 : camera->fov16_9;
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const FishEyeFov& fov) { return fov.lens == lens; });
    return found != rows.end() ? &*found : nullptr;
}

// Runs backwards, from an output pixel to the place in the source it takes its colour from.
// Distances are in pixels and are divided by half the diagonal, so with a centred focal point r2
// is 0 in the middle and 1 in a corner. With k1 = -0.24 and k2 = 0 a corner reads from 0.76 of its
// own distance, which spreads the picture outwards; a positive sum reads from further out.
const char* const kFragment = R"(#version 330
uniform sampler2D TexSrc;
uniform vec2 focal = vec2(0.5, 0.5);
uniform float texW;
uniform float texH;
uniform float k1 = 0.0;
uniform float k2 = 0.0;
in vec2 texuv;
out vec4 out_color;

void main() {
    float dx = (texuv.x - focal.x) * texW;
    float dy = (texuv.y - focal.y) * texH;
    float Rt = sqrt(dx * dx + dy * dy);
    float R0 = sqrt(texW * texW + texH * texH) / 2.0;
    float r2 = (Rt / R0) * (Rt / R0);
    float Rs = Rt * (1.0 + k1 * r2 + k2 * r2 * r2);
    float angle = atan(dy, dx);
    out_color = texture(TexSrc, vec2(focal.x + Rs * cos(angle) / texW, focal.y + Rs * sin(angle) / texH));
}
)";

FilterProgramSet& lensCorrectionPrograms() {
    static FilterProgramSet set(1);
    return set;
}

}  // namespace

// Creating an instance makes sure the table is loaded. The first one may read the file; later ones
// return early while the bundle path stays the same.
CLensCorrection::CLensCorrection() {
    loadCameraTable();
}

// Brings the bundle path to forward slashes and drops one trailing slash before asking for the
// resource folder: "C:\App\" becomes "C:/App".
std::string CLensCorrection::cameraFilePath(const std::string& bundlePath) {
    std::string prefix = bundlePath;
    std::replace(prefix.begin(), prefix.end(), '\\', '/');
    if (!prefix.empty() && prefix.back() == '/') {
        prefix.pop_back();
    }
    return ResourceFolder(prefix) + "/Presets/fisheye_cameras.json";
}

// Checks twice: a short look under the lock answers the common case, then the path is built
// without the lock, and the second look keeps a thread that lost the race from reading the same
// file again. The file itself is read under the mutex, so other threads asking for the table wait
// for it.
void CLensCorrection::loadCameraTable() {
    const std::string bundle = CVideoFilterMgr::instance().getBundlePath();
    {
        std::lock_guard<std::mutex> lock(tableMutex());
        // The path must be tested as well as the bundle: unloading clears the path but leaves the
        // bundle, and the empty path is what brings the file back in.
        if (!tablePath().empty() && tableBundle() == bundle) {
            return;
        }
    }
    const std::string path = cameraFilePath(bundle);
    std::lock_guard<std::mutex> lock(tableMutex());
    if (tablePath() != path) {
        tableSlot() = readCameraFile(path);
        tablePath() = path;
    }
    // Noted even when the path was unchanged, so two bundle paths leading to the same file do not
    // cause a second read.
    tableBundle() = bundle;
}

// Snapshots already taken stay usable; the old table is freed when the last of them goes. The next
// loadCameraTable call, for instance from a new object, reads the file again.
void CLensCorrection::unloadCameraTable() {
    std::lock_guard<std::mutex> lock(tableMutex());
    tableSlot() = std::make_shared<CameraTable>();
    tablePath().clear();
}

std::string CLensCorrection::translate(const std::string& id) {
    const auto cameras = table();
    const auto found = cameras->translations.find(id);
    if (found == cameras->translations.end()) {
        return id;
    }
    const Translation& entry = found->second;
    // The current language is tried first, then English. An empty text counts as missing, so it
    // falls through to the next choice.
    for (const std::string& language : {CVideoFilterMgr::instance().getLanguage(), std::string("en")}) {
        const auto text = entry.texts.find(language);
        if (text != entry.texts.end() && !text->second.empty()) {
            return text->second;
        }
    }
    return entry.defaultText;
}

void CLensCorrection::createProgram() {
    lensCorrectionPrograms().createOnce(
        [](std::size_t) { return ShaderCompiler::instance().createProgram(nullptr, kFragment, "LensCorrection"); });
}

GLuint CLensCorrection::getProgram() const {
    return lensCorrectionPrograms().get(0);
}

// The first coefficient is derived each time and not stored. For angles 100, 50 and 120 it is (100
// / 50) * 120 / -1000 = -0.24; with three positive angles it is always negative. The vertical
// angle must not be 0, which render checks before using the result.
double CLensCorrection::getK1() const {
    return (hDeg_ / vDeg_) * dDeg_ / -1000.0;
}

bool CLensCorrection::render(CGLPainter* /*painter*/, int /*ctrlMask*/, FrameBufferObject* fbo, GLuint quadVao,
                             VideoTexture* destination, VideoTexture* source, VideoTexture* /*background*/,
                             VideoTexture* /*scratch*/, FrameNode* /*node*/, int /*canvasWidth*/,
                             int /*canvasHeight*/, int& width, int& height) {
    // A vertical angle of 0 or below would divide by zero (or mirror the lens); coefficients beyond
    // float range would give NaN coordinates.
    if (!valid || !(vDeg_ > 0.0) || !std::isfinite(static_cast<float>(getK1())) ||
        !std::isfinite(static_cast<float>(k2_))) {
        // The angle test is written as a negated comparison so that NaN, which fails every
        // comparison, ends here too.
        return false;
    }
    // Uniform values belong to the program, and all instances share one program. The lock is held
    // until the function returns, so no other user of the lock can change them between setting and
    // drawing.
    const auto lock = lockSharedPrograms();
    if (!useProgram()) {
        return false;
    }
    // glUniform calls act on the program in use, so they have to come after useProgram has
    // succeeded.
    const GLuint program = getProgram();
    glUniform2f(glGetUniformLocation(program, "focal"), static_cast<float>(focalPosX_), static_cast<float>(focalPosY_));
    glUniform1f(glGetUniformLocation(program, "texW"), static_cast<float>(width));
    glUniform1f(glGetUniformLocation(program, "texH"), static_cast<float>(height));
    glUniform1f(glGetUniformLocation(program, "k1"), static_cast<float>(getK1()));
    glUniform1f(glGetUniformLocation(program, "k2"), static_cast<float>(k2_));
    return drawQuad(fbo, quadVao, program, width, height, source, destination, true, false);
}

void CLensCorrection::reset() {
    valid = false;
    focalPosX_ = 0.5;
    focalPosY_ = 0.5;
    cameraID_ = "custom";
    fovID_ = "custom";
    hDeg_ = kDefaultHDeg;
    vDeg_ = kDefaultVDeg;
    dDeg_ = kDefaultDDeg;
    // Looks up the ids set above, so it must follow them. If the table has a "custom" lens under a
    // "custom" camera, its angles replace the three defaults. The aspect set by setAspect is kept.
    resetDegrees();
    k2_ = kDefaultK2;
}

// The angles are saved beside the ids, so a hand-edited angle survives and a saved clip does not
// depend on the table. The first coefficient is left out because it follows from the angles.
rapidjson::Value CLensCorrection::writeJson(rapidjson::Document::AllocatorType& allocator) const {
    rapidjson::Value object = writeEnvelope(allocator);
    object.AddMember("valid", valid, allocator);
    object.AddMember("focalPosX", focalPosX_, allocator);
    object.AddMember("focalPosY", focalPosY_, allocator);
    object.AddMember("hDeg", hDeg_, allocator);
    object.AddMember("vDeg", vDeg_, allocator);
    object.AddMember("dDeg", dDeg_, allocator);
    object.AddMember("k2", k2_, allocator);
    object.AddMember("cameraID", rapidjson::Value(cameraID_.c_str(), allocator), allocator);
    object.AddMember("fovID", rapidjson::Value(fovID_.c_str(), allocator), allocator);
    return object;
}

int CLensCorrection::readJson(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return -1;
    }
    using namespace property_json;
    // Everything is read into a copy that replaces this object only after the last check, so a
    // failure halfway leaves the current settings whole.
    CLensCorrection read(*this);
    bool validRead = valid;
    const bool membersOk =
        readOptionalBool(value, "valid", validRead) && readOptionalDouble(value, "focalPosX", read.focalPosX_) &&
        readOptionalDouble(value, "focalPosY", read.focalPosY_) && readOptionalDouble(value, "hDeg", read.hDeg_) &&
        readOptionalDouble(value, "vDeg", read.vDeg_) && readOptionalDouble(value, "dDeg", read.dDeg_) &&
        readOptionalDouble(value, "k2", read.k2_) && readOptionalString(value, "cameraID", read.cameraID_) &&
        readOptionalString(value, "fovID", read.fovID_);
    if (!membersOk || read.readEnvelope(value) != 0) {
        FW_LOG(LOG_WARN, "lens correction: a saved member is missing or of the wrong type; kept as it was");
        return -1;
    }
    // Applied after readEnvelope, so the object's own "valid" has the last word. Without that
    // member the flag stays as readEnvelope left it.
    if (FindJsonMember(value, "valid") != nullptr) {
        read.valid = validRead;
    }
    *this = read;
    // An empty id matches no choice the setters would make, so the whole correction goes back to
    // its defaults and is switched off. The call still reports success.
    if (cameraID_.empty() || fovID_.empty()) {
        reset();
    }
    return 0;
}

void CLensCorrection::setAspect(int width, int height) {
    if (height > 0) {
        // The small margin keeps exact 4:3 on the narrow side: 1440 x 1080 is narrow, 1920 x 1080
        // is wide, and portrait pictures are narrow. This only selects the list for later lookups;
        // the current angles stay until a lens is set or the degrees are reset. A height of 0 or
        // below keeps the previous choice.
        narrow_ = static_cast<double>(width) / height < 4.0 / 3.0 + 0.000001;
    }
}

std::vector<std::pair<std::string, std::string>> CLensCorrection::getCameraList() const {
    std::vector<std::pair<std::string, std::string>> list;
    const auto cameras = table();  // held for the loop: a temporary would die before it
    for (const FishEyeCamera& camera : cameras->cameras) {
        list.emplace_back(camera.id, translate(camera.id));
    }
    return list;
}

// Pairs each lens id with its display text, from the list for the current aspect. The result is
// empty when the camera is not in the table, which setCameraID relies on.
std::vector<std::pair<std::string, std::string>> CLensCorrection::getFovList() const {
    std::vector<std::pair<std::string, std::string>> list;
    const auto cameras = table();
    const FishEyeCamera* camera = cameraID_.empty() ? nullptr : findCamera(*cameras, cameraID_);
    if (camera == nullptr) {
        return list;
    }
    for (const FishEyeFov& fov : narrow_ ? camera->fov4_3 : camera->fov16_9) {
        list.emplace_back(fov.lens, translate(fov.lens));
    }
    return list;
}

void CLensCorrection::setCameraID(const std::string& id) {
    // The unnamed snapshot lives until the end of this condition, which is enough because the
    // pointer is compared with null and not kept.
    if (findCamera(*table(), id) == nullptr) {
        return;
    }
    const std::string previous = cameraID_;
    // getFovList reads the member, so the new id has to be in place before the call. If the camera
    // has no lens for this aspect, the old id is put back and nothing else has changed.
    cameraID_ = id;
    const auto list = getFovList();
    if (list.empty()) {
        cameraID_ = previous;
        return;
    }
    const bool hasWide = std::any_of(list.begin(), list.end(), [](const auto& row) { return row.first == "wide"; });
    // Prefers the lens "wide" and otherwise takes the first row, so the id, lens and angles agree
    // after a change of camera.
    setFovID(hasWide ? std::string("wide") : list.front().first);
}

// Overwrites all three angles with the row's values, including any set by hand. A lens missing
// from the camera's list for this aspect changes nothing.
void CLensCorrection::setFovID(const std::string& lens) {
    if (cameraID_.empty()) {
        return;
    }
    const auto cameras = table();
    const FishEyeFov* fov = findFov(*cameras, cameraID_, lens, narrow_);
    if (fov == nullptr) {
        return;
    }
    fovID_ = lens;
    hDeg_ = fov->h;
    vDeg_ = fov->v;
    dDeg_ = fov->d;
}

// Compares the angles with the table row of the chosen lens. When there is no such row the flag is
// not written, so callers should give it a value beforehand.
void CLensCorrection::reportRowDefault(bool* isDefault) const {
    if (cameraID_.empty() || fovID_.empty()) {
        return;
    }
    const auto cameras = table();
    const FishEyeFov* fov = findFov(*cameras, cameraID_, fovID_, narrow_);
    if (fov != nullptr) {
        reportDefault(isDefault, std::abs(hDeg_ - fov->h) <= kLensCorrectionEpsilon && std::abs(vDeg_ - fov->v) <= kLensCorrectionEpsilon &&
                                     std::abs(dDeg_ - fov->d) <= kLensCorrectionEpsilon);
    }
}

// Stores the angles as given and keeps the camera and lens ids, so the row still serves as the
// default to compare with. A vertical angle of 0 is accepted here and makes render return false.
void CLensCorrection::setDegrees(double h, double v, double d, bool* isDefault) {
    hDeg_ = h;
    vDeg_ = v;
    dDeg_ = d;
    reportRowDefault(isDefault);
}

void CLensCorrection::getDegrees(double& h, double& v, double& d, bool* isDefault) const {
    h = hDeg_;
    v = vDeg_;
    d = dDeg_;
    reportRowDefault(isDefault);
}

// Goes back to the chosen lens's row, or to the built-in angles when the table has no such row,
// for example after the table was unloaded.
void CLensCorrection::resetDegrees() {
    const auto cameras = table();
    const FishEyeFov* fov = findFov(*cameras, cameraID_, fovID_, narrow_);
    hDeg_ = fov != nullptr ? fov->h : kDefaultHDeg;
    vDeg_ = fov != nullptr ? fov->v : kDefaultVDeg;
    dDeg_ = fov != nullptr ? fov->d : kDefaultDDeg;
}

// Unlike the angles, this coefficient has a fixed default that does not depend on the camera or
// lens.
void CLensCorrection::setK2(double value, bool* isDefault) {
    k2_ = value;
    reportDefault(isDefault, std::abs(value - kDefaultK2) <= kLensCorrectionEpsilon);
}

double CLensCorrection::getK2(bool* isDefault) const {
    reportDefault(isDefault, std::abs(k2_ - kDefaultK2) <= kLensCorrectionEpsilon);
    return k2_;
}

void CLensCorrection::resetK2() {
    k2_ = kDefaultK2;
}
