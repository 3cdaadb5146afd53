/*
 * Reads and writes the settings through one store handed in at construction, with QVariant as the
 * exchange type. The accessors for colour, canvas and sync source go through getConfigureValue and
 * setConfigureValue, so numbers, flags and the packed colour rest in the store as doubles and are
 * range-checked on the way out. Construction seeds the defaults once and then checks the folder
 * entries, so the check sees the paths just seeded. With a null store, writes do nothing and reads
 * give a null QVariant, which the accessors turn into black, 1920 x 1080 and sync type 0.
 */
#include "bridge/AppConfWrapper.h"

#include <QFileInfo>
#include <QStringList>

#include <string>
#include <vector>

#include "app/UserFolders.h"
#include "base/CConfigurations.h"

namespace {

// True for a plain file as well as a folder. The empty test covers a missing entry, which is read
// as an empty string.
bool PathExists(const QString& path) { return !path.isEmpty() && QFileInfo::exists(path); }

// The integer part of a stored number; 0 for one that is not finite or outside the int range.
int WholeNumber(double value) {
    // Written as a negated range test so that NaN, for which both comparisons are false, also ends
    // up here. Casting such a value to int would be undefined behaviour.
    if (!(value > -2147483648.0 && value < 2147483648.0)) {
        return 0;
    }
    // The cast cuts towards zero: 1920.7 gives 1920 and -0.5 gives 0.
    return static_cast<int>(value);
}

}  // namespace

AppConfWrapper::AppConfWrapper(CConfigurations* config, QString baseFolder)
    : config_(config), baseFolder_(std::move(baseFolder)) {
    if (config_ == nullptr) {
        return;
    }
    // The flag keeps later starts from writing the defaults over the user's choices. It is set
    // after the seeding, so a run that stops halfway is not marked as done.
    if (config_->GetInt("config_inited", 0) == 0) {
        initialPreferences();
        config_->SetInt("config_inited", 1);
    }
    checkOuputDir();
}

// Overwrites whatever the keys hold; the first-start guard is in the constructor, so a direct call
// resets these settings.
void AppConfWrapper::initialPreferences() {
    // One double column serves flags, lengths and sizes alike, because setConfigureValue stores
    // numeric values as doubles anyway.
    struct Default {
        const char* key;
        double value;
    };
    static const Default kFirst[] = {
        {"VideoTrackSnapShot", 1},          {"VideoEditorCanvasSize_Width", 1920},
        {"VideoEditorCanvasSize_Height", 1080}, {"VideoEditorSyncSource", 1},
        {"VideoEditorPhotoDuration", 5},    {"VideoEditorTransitionDuration", 0},
        {"VideoEditorEffectDuration", 0},   {"VideoEditorFreezeFrameDuration", 2},
    };
    static const Default kLast[] = {
        {"GeneralOpenOutputFolder", 1},
        {"GeneralPlayNotificationSound", 1},
        {"GeneralCheckUpdateFrequency", 0},
        {"EnableVideoDecodeAcceleration", 1},
        {"EnableVideoEncodeAcceleration", 1},
        {"GeneralAutomaticallySaveProject", 1},
        {"GeneralAutomaticallySaveProjectInterval", 3},
        {"BackgroundColor", 0},
        {"DisableAdvanceToolTips", 0},
    };
    for (const Default& entry : kFirst) {
        setConfigureValue(entry.value, QString::fromLatin1(entry.key));
    }
    static const char* const kFolders[][2] = {
        {"ProjectSavePath", "Projects"}, {"ProjectSnapshotPath", "Snapshots"}, {"ProjectOutputPath", "Outputs"}};
    for (const auto& folder : kFolders) {
        const QString path = baseFolder_ + "/" + QString::fromLatin1(folder[1]);
        if (!PathExists(path)) {
            // A folder that cannot be made is not reported; its path is stored all the same.
            MakeFolders(path.toStdString());
        }
        setConfigureValue(path, QString::fromLatin1(folder[0]));
    }
    for (const Default& entry : kLast) {
        setConfigureValue(entry.value, QString::fromLatin1(entry.key));
    }
}

void AppConfWrapper::checkOuputDir() {
    static const char* const kFolders[][2] = {
        {"ProjectSavePath", "Projects"}, {"ProjectSnapshotPath", "Snapshots"}, {"ProjectOutputPath", "Output"}};
    for (const auto& folder : kFolders) {
        const QString key = QString::fromLatin1(folder[0]);
        // An entry that exists on disk is left alone, even outside the base folder. One that is
        // gone for now, such as a folder on an unplugged drive, is replaced in the store and does
        // not come back with the drive.
        if (!PathExists(getConfigureValue(key, kString).toString())) {
            setConfigureValue(baseFolder_ + "/" + QString::fromLatin1(folder[1]), key);
        }
    }
}

void AppConfWrapper::setConfigureValue(const QVariant& value, const QString& key) {
    if (config_ == nullptr) {
        return;
    }
    const std::string name = key.toStdString();
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        // All numeric types share one stored form, so a value written as bool or int can be read
        // back as kNumber or kBool. Integers above 2^53 would lose their lowest digits; a packed
        // 32-bit colour fits exactly.
        config_->SetDouble(name, value.toDouble());
        break;
    case QMetaType::QString:
        config_->SetString(name, value.toString().toStdString());
        break;
    case QMetaType::QStringList: {
        std::vector<std::string> texts;
        for (const QString& text : value.toStringList()) {
            texts.push_back(text.toStdString());
        }
        config_->SetStringArray(name, texts);
        break;
    }
    // An unsupported type, a null QVariant included, leaves the earlier entry untouched instead of
    // clearing it.
    default:
        break;
    }
}

QVariant AppConfWrapper::getConfigureValue(const QString& key, int type) const {
    if (config_ == nullptr) {
        return {};
    }
    const std::string name = key.toStdString();
    switch (type) {
    case kNumber:
        return config_->GetDouble(name, 0.0);
    case kBool:
        // Flags are stored as 0.0 or 1.0, so the threshold only has to tell these apart; a missing
        // entry reads as false.
        return config_->GetDouble(name, 0.0) > 0.01;
    case kString:
        return QString::fromStdString(config_->GetString(name, std::string()));
    case kStringArray: {
        std::vector<std::string> texts;
        if (!config_->GetStringArray(name, texts)) {
            return {};
        }
        QStringList list;
        for (const std::string& text : texts) {
            // Dropping empty texts can make the list shorter than the stored array, so positions
            // in it need not match the stored ones.
            if (!text.empty()) {
                list.push_back(QString::fromStdString(text));
            }
        }
        return list;
    }
    default:
        return {};
    }
}

uint32_t AppConfWrapper::packColor(int red, int green, int blue) {
    // Masking wraps instead of clamping: 256 becomes 0. The cast to unsigned comes before the
    // shift because a red of 128 or more moved up by 24 bits would not fit a signed int. Example:
    // 255, 165, 0 gives 0xFFA50000, and the low byte stays 0.
    return (static_cast<uint32_t>(red & 0xFF) << 24) | (static_cast<uint32_t>(green & 0xFF) << 16) |
           (static_cast<uint32_t>(blue & 0xFF) << 8);
}

QColor AppConfWrapper::unpackColor(uint32_t packed) {
    // The low byte is ignored and the colour is always opaque.
    return QColor::fromRgbF(static_cast<float>(((packed >> 24) & 0xFF) / 255.0),
                            static_cast<float>(((packed >> 16) & 0xFF) / 255.0),
                            static_cast<float>(((packed >> 8) & 0xFF) / 255.0), 1.0f);
}

QColor AppConfWrapper::backgroundColor() const {
    const double stored = getConfigureValue(QStringLiteral("BackgroundColor"), kNumber).toDouble();
    // A damaged entry (negative, huge or not a number) reads as black.
    const uint32_t packed = stored >= 0.0 && stored <= 4294967295.0 ? static_cast<uint32_t>(stored) : 0;
    return unpackColor(packed);
}

void AppConfWrapper::setBackgroundColor(const QColor& color) {
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 0;
    color.getRgbF(&red, &green, &blue, &alpha);
    const uint32_t packed = packColor(static_cast<int>(red * 255.0f), static_cast<int>(green * 255.0f),
                                      static_cast<int>(blue * 255.0f));
    // The alpha read above is not stored. The unsigned type matters: a red of 128 or more held as
    // a signed int would turn negative, and backgroundColor would read it as black.
    setConfigureValue(QVariant::fromValue(packed), QStringLiteral("BackgroundColor"));
}

QSize AppConfWrapper::canvasSize() const {
    const int width = WholeNumber(getConfigureValue(QStringLiteral("VideoEditorCanvasSize_Width"), kNumber).toDouble());
    const int height =
        WholeNumber(getConfigureValue(QStringLiteral("VideoEditorCanvasSize_Height"), kNumber).toDouble());
    // The two sides stand or fall together: 4000 x 50 gives 1920 x 1080, not 4000 x 1080. A side
    // of exactly 100 is already too small.
    if (width > 100 && height > 100) {
        return QSize(width, height);
    }
    return QSize(1920, 1080);
}

QList<QSize> AppConfWrapper::canvasSizeList() {
    return {QSize(1280, 720), QSize(1920, 1080), QSize(2560, 1440), QSize(3840, 2160)};
}

int AppConfWrapper::playerSyncType() const {
    const double stored = getConfigureValue(QStringLiteral("VideoEditorSyncSource"), kNumber).toDouble();
    const int value = WholeNumber(stored);
    // The bounds on the stored number are needed because WholeNumber turns bad input into 0, which
    // is a valid type here. For 5e9 or NaN value is 0, but the bounds fail and the result is 2;
    // 1.9 still gives 1.
    return (value == 0 || value == 1) && stored > -1.0 && stored < 2.0 ? value : 2;
}
