#include "encoder/FFmpegCodecCatalogue.h"

#include <climits>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include "base/CLog.h"

namespace FFmpegWrapper {

namespace {

std::string HelpOf(const AVOption* opt) {
    return opt->help ? std::string(opt->help) : std::string();
}

// Collects the named constants of one unit, in option-list order.
void CollectConstants(const AVClass* const* privClass, ConstantsOption& option) {
    const AVOption* opt = nullptr;
    while ((opt = av_opt_next(privClass, opt)) != nullptr) {
        if (opt->type != AV_OPT_TYPE_CONST || opt->unit == nullptr || option.unit != opt->unit) {
            continue;
        }
        FW_LOG(LOG_DEBUG, ">>>>>>>> %s -- %s", opt->name, opt->help ? opt->help : "");
        option.constants.push_back(std::make_unique<AvailableOption>(opt->name, HelpOf(opt), opt->default_val.i64));
    }
}

// The kept form of one option, or null for a type that is not kept (logged).
std::unique_ptr<Option> MakeOption(const AVOption* opt) {
    const std::string help = HelpOf(opt);
    switch (opt->type) {
    case AV_OPT_TYPE_FLAGS:
    case AV_OPT_TYPE_INT:
    case AV_OPT_TYPE_INT64:
    case AV_OPT_TYPE_UINT64:
    case AV_OPT_TYPE_DURATION:
    case AV_OPT_TYPE_BOOL:
        FW_LOG(LOG_DEBUG, ">>>>>>>>int: max:%f min:%f value:%lld", opt->max, opt->min,
               static_cast<long long>(opt->default_val.i64));
        return std::make_unique<Int64Option>(opt->name, help, opt->default_val.i64, static_cast<int64_t>(opt->min),
                                             static_cast<int64_t>(opt->max));
    case AV_OPT_TYPE_DOUBLE:
    case AV_OPT_TYPE_FLOAT:
        FW_LOG(LOG_DEBUG, ">>>>>>>>float: max:%f min:%f value:%f", opt->max, opt->min, opt->default_val.dbl);
        return std::make_unique<DoubleOption>(opt->name, help, opt->default_val.dbl, opt->min, opt->max);
    case AV_OPT_TYPE_STRING:
    case AV_OPT_TYPE_DICT:
    case AV_OPT_TYPE_IMAGE_SIZE: {
        const char* value = opt->default_val.str ? opt->default_val.str : "";
        FW_LOG(LOG_DEBUG, ">>>>>>>>string: %s", value);
        return std::make_unique<StringOption>(opt->name, help, value);
    }
    case AV_OPT_TYPE_RATIONAL: {
        FW_LOG(LOG_DEBUG, ">>>>>>>>rational: %f", opt->default_val.dbl);
        const AVRational q = av_d2q(opt->default_val.dbl, INT_MAX);
        return std::make_unique<RationalOption>(opt->name, help, q.num, q.den);
    }
    case AV_OPT_TYPE_BINARY:
        FW_LOG(LOG_INFO, "AV_OPT_TYPE_BINARY");
        return nullptr;
    case AV_OPT_TYPE_PIXEL_FMT:
        FW_LOG(LOG_INFO, "AV_OPT_TYPE_PIXEL_FMT");
        return nullptr;
    case AV_OPT_TYPE_SAMPLE_FMT:
        FW_LOG(LOG_INFO, "AV_OPT_TYPE_SAMPLE_FMT");
        return nullptr;
    case AV_OPT_TYPE_VIDEO_RATE:
        FW_LOG(LOG_INFO, "AV_OPT_TYPE_VIDEO_RATE");
        return nullptr;
    case AV_OPT_TYPE_COLOR:
        FW_LOG(LOG_INFO, "AV_OPT_TYPE_COLOR");
        return nullptr;
    case AV_OPT_TYPE_CHANNEL_LAYOUT:
        FW_LOG(LOG_INFO, "AV_OPT_TYPE_CHANNEL_LAYOUT");
        return nullptr;
    default:
        FW_LOG(LOG_INFO, "%d", static_cast<int>(opt->type));
        return nullptr;
    }
}

}  // namespace

std::string Option::text() const {
    std::string out = "\n\t" + name;
    if (!help.empty()) {
        out += " - " + help;
    }
    return out;
}

std::string Int64Option::text() const {
    return Option::text() + "\t" + std::to_string(value) + "(" + std::to_string(min) + "," + std::to_string(max) +
           ")";
}

std::string DoubleOption::text() const {
    return Option::text() + "\t" + std::to_string(value) + "(" + std::to_string(min) + "," + std::to_string(max) +
           ")";
}

std::string StringOption::text() const {
    return Option::text() + "\t\"" + value + "\"";
}

std::string RationalOption::text() const {
    return Option::text() + "\t" + std::to_string(numerator) + "/" + std::to_string(denominator);
}

ConstantsOption::ConstantsOption(const ConstantsOption& other) : Int64Option(other), unit(other.unit) {
    constants.reserve(other.constants.size());
    for (const auto& constant : other.constants) {
        constants.push_back(std::make_unique<AvailableOption>(*constant));
    }
}

std::string ConstantsOption::text() const {
    std::string out = Int64Option::text();
    for (const auto& constant : constants) {
        out += "\n\t\t\t" + std::to_string(constant->value) + " " + constant->name;
        if (!constant->help.empty()) {
            out += " - " + constant->help;
        }
    }
    return out;
}

bool CodecInfo::load() {
    if (name.empty()) {
        return false;
    }
    const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
    if (codec == nullptr || codec->priv_class == nullptr) {
        return false;
    }
    const AVClass* const* privClass = &codec->priv_class;
    if (av_opt_next(privClass, nullptr) == nullptr) {
        return false;
    }
    longName = codec->long_name ? codec->long_name : "";
    FW_LOG(LOG_INFO, "%s - %s", name.c_str(), longName.c_str());
    const AVOption* opt = nullptr;
    while ((opt = av_opt_next(privClass, opt)) != nullptr) {
        if (opt->type == AV_OPT_TYPE_CONST) {
            continue;
        }
        FW_LOG(LOG_DEBUG, ">>>> %s == %s", opt->name, opt->help ? opt->help : "");
        if (opt->unit != nullptr) {
            auto option = std::make_unique<ConstantsOption>(opt->name, HelpOf(opt), opt->default_val.i64,
                                                            static_cast<int64_t>(opt->min),
                                                            static_cast<int64_t>(opt->max), opt->unit);
            CollectConstants(privClass, *option);
            options.push_back(std::move(option));
            continue;
        }
        if (std::unique_ptr<Option> option = MakeOption(opt)) {
            options.push_back(std::move(option));
        }
    }
    return adjust();
}

const Option* CodecInfo::find(const std::string& optionName) const {
    for (const auto& option : options) {
        if (option->name == optionName) {
            return option.get();
        }
    }
    return nullptr;
}

Option* CodecInfo::find(const std::string& optionName) {
    return const_cast<Option*>(static_cast<const CodecInfo*>(this)->find(optionName));
}

void CodecInfo::setDoubleOption(const std::string& optionName, double max, double min, double value) {
    if (auto* option = dynamic_cast<DoubleOption*>(find(optionName))) {
        option->max = max;
        option->min = min;
        option->value = value;
    }
}

void CodecInfo::setInt64Option(const std::string& optionName, int64_t max, int64_t min, int64_t value) {
    if (auto* option = dynamic_cast<Int64Option*>(find(optionName))) {
        option->max = max;
        option->min = min;
        option->value = value;
    }
}

void CodecInfo::setStringOption(const std::string& optionName, const std::string& value) {
    if (auto* option = dynamic_cast<StringOption*>(find(optionName))) {
        option->value = value;
    }
}

void CodecInfo::setConstantsOption(const std::string& optionName, int64_t value) {
    if (auto* option = dynamic_cast<ConstantsOption*>(find(optionName))) {
        option->value = value;
    }
}

void CodecInfo::setRationalOption(const std::string& optionName, int32_t numerator, int32_t denominator) {
    if (auto* option = dynamic_cast<RationalOption*>(find(optionName))) {
        option->numerator = numerator;
        option->denominator = denominator;
    }
}

std::string CodecInfo::text() const {
    std::string out = name;
    if (!longName.empty()) {
        out += " - " + longName;
    }
    for (const auto& option : options) {
        out += option->text();
    }
    return out;
}

void buildCatalogue(CodecList& list) {
    list.push_back(std::make_unique<librav1eCodecInfo>());
    list.push_back(std::make_unique<libsvtav1CodecInfo>());
    list.push_back(std::make_unique<libaom_av1CodecInfo>());
    list.push_back(std::make_unique<libx264CodecInfo>());
    list.push_back(std::make_unique<h264_amfCodecInfo>());
    list.push_back(std::make_unique<h264_mfCodecInfo>());
    list.push_back(std::make_unique<h264_nvencCodecInfo>());
    list.push_back(std::make_unique<h264_qsvCodecInfo>());
    list.push_back(std::make_unique<libx265CodecInfo>());
    list.push_back(std::make_unique<hevc_amfCodecInfo>());
    list.push_back(std::make_unique<hevc_mfCodecInfo>());
    list.push_back(std::make_unique<hevc_nvencCodecInfo>());
    list.push_back(std::make_unique<hevc_qsvCodecInfo>());
    list.push_back(std::make_unique<mpeg4CodecInfo>());
    list.push_back(std::make_unique<libxvidCodecInfo>());
    list.push_back(std::make_unique<libvpxCodecInfo>());
    list.push_back(std::make_unique<libvpx_vp9CodecInfo>());
    list.push_back(std::make_unique<vp9_qsvCodecInfo>());
    for (auto& entry : list) {
        entry->load();
    }
}

void logCatalogue(const CodecList& list) {
    for (const auto& entry : list) {
        FW_LOG(LOG_INFO, "%s", entry->text().c_str());
    }
}

const CodecList& encoderCatalogue() {
    // Kept until the process ends, like the tables it mirrors.
    static CodecList* catalogue = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        catalogue = new CodecList();
        buildCatalogue(*catalogue);
    });
    return *catalogue;
}

const CodecInfo* findCatalogueEntry(const std::string& encoderName) {
    for (const auto& entry : encoderCatalogue()) {
        if (entry->name == encoderName) {
            return entry.get();
        }
    }
    return nullptr;
}

}  // namespace FFmpegWrapper

bool libx264CodecInfo::adjust() {
    setDoubleOption("crf", 51, -1, -1);
    setDoubleOption("crf_max", 51, -1, -1);
    return true;
}
