/*
 * Builds a catalogue of the private options of a fixed list of video encoders, read from FFmpeg's
 * own option tables, and checks stored option texts against it. The first call to encoderCatalogue
 * constructs the entries and loads each one: load walks the encoder's table, turns its options
 * into typed Option objects and lets adjust correct them. Later lookups share that one list as
 * const data. checkStoredOption finds the entry, turns away options that are barred by name or
 * type, and then tests the text against the kept type and range. It judges a value but neither
 * stores nor applies it.
 */
#include "encoder/FFmpegCodecCatalogue.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cctype>
#include <locale>
#include <mutex>
#include <sstream>
#include <string_view>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include "base/CLog.h"

namespace FFmpegWrapper {

namespace {

std::string HelpOf(const AVOption* opt) {
    // FFmpeg leaves help null for options without a description, and a std::string must not be
    // built from a null pointer.
    return opt->help ? std::string(opt->help) : std::string();
}

// Collects the named constants of one unit, in option-list order.
void CollectConstants(const AVClass* const* privClass, ConstantsOption& option) {
    // Passing null starts at the first option; passing the last one returned moves on to the next.
    const AVOption* opt = nullptr;
    while ((opt = av_opt_next(privClass, opt)) != nullptr) {
        // Constants sit in the same flat table as the options and are tied to them by the unit
        // text alone. The null test must come before the comparison, because option.unit is a
        // std::string and cannot be compared with a null pointer.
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
        // A bool is kept as a number like the other integer types, so ValueFits takes "1" for it
        // but not "true".
        return std::make_unique<Int64Option>(opt->name, help, opt->default_val.i64, static_cast<int64_t>(opt->min),
                                             static_cast<int64_t>(opt->max));
    case AV_OPT_TYPE_DOUBLE:
    case AV_OPT_TYPE_FLOAT:
        FW_LOG(LOG_DEBUG, ">>>>>>>>float: max:%f min:%f value:%f", opt->max, opt->min, opt->default_val.dbl);
        return std::make_unique<DoubleOption>(opt->name, help, opt->default_val.dbl, opt->min, opt->max);
    case AV_OPT_TYPE_STRING:
    case AV_OPT_TYPE_DICT:
    // A dictionary becomes a plain StringOption here and loses its type. That is why
    // IsFileOrDictionaryOption goes back to FFmpeg's table instead of asking the catalogue.
    case AV_OPT_TYPE_IMAGE_SIZE: {
        const char* value = opt->default_val.str ? opt->default_val.str : "";
        FW_LOG(LOG_DEBUG, ">>>>>>>>string: %s", value);
        return std::make_unique<StringOption>(opt->name, help, value);
    }
    case AV_OPT_TYPE_RATIONAL: {
        FW_LOG(LOG_DEBUG, ">>>>>>>>rational: %f", opt->default_val.dbl);
        // FFmpeg holds the default of a rational as a double; av_d2q finds a fraction for it, so
        // 0.5 becomes 1/2. The option's range is not passed on, and ValueFits checks just the form
        // of such a value.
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

// The text begins with its own line break, so CodecInfo::text can append options one after another
// without a separator.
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

// The constants are held by unique_ptr, which cannot be copied, so each one is cloned and the copy
// owns its own set.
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

// Returns false before touching the options if the name is empty, FFmpeg has no such encoder, or
// the encoder has no private options. Call it once per entry: options are appended, so a second
// call would list them twice.
bool CodecInfo::load() {
    if (name.empty()) {
        return false;
    }
    const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
    if (codec == nullptr || codec->priv_class == nullptr) {
        return false;
    }
    // The av_opt functions expect an object whose first member is a pointer to its AVClass. The
    // address of priv_class has that shape, so the table can be read without opening a codec
    // context.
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
        // An option with a unit can be set by name. The constants skipped above are gathered here,
        // under the option they belong to.
        if (opt->unit != nullptr) {
            auto option = std::make_unique<ConstantsOption>(opt->name, HelpOf(opt), opt->default_val.i64,
                                                            static_cast<int64_t>(opt->min),
                                                            static_cast<int64_t>(opt->max), opt->unit);
            CollectConstants(privClass, *option);
            options.push_back(std::move(option));
            continue;
        }
        // A type that is not kept yields null and the option is left out; checkStoredOption then
        // answers that the encoder has no such option.
        if (std::unique_ptr<Option> option = MakeOption(opt)) {
            options.push_back(std::move(option));
        }
    }
    // Must come last: the set functions used by adjust change options that are already loaded and
    // do nothing for a missing one.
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
    // Shares the search of the const overload. Casting the const away is sound because this object
    // is not const here.
    return const_cast<Option*>(static_cast<const CodecInfo*>(this)->find(optionName));
}

void CodecInfo::setDoubleOption(const std::string& optionName, double max, double min, double value) {
    // find may return null, and dynamic_cast passes null through, so a missing option and one of
    // another type are both ignored silently. Mind the argument order: max comes before min.
    if (auto* option = dynamic_cast<DoubleOption*>(find(optionName))) {
        option->max = max;
        option->min = min;
        option->value = value;
    }
}

void CodecInfo::setInt64Option(const std::string& optionName, int64_t max, int64_t min, int64_t value) {
    // A ConstantsOption is also an Int64Option and matches here too; its range and value change
    // while its named constants stay.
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
        // Sets the value without comparing it with the range or the named constants.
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
    // The result of load is not used: an entry whose encoder this FFmpeg lacks stays in the list
    // without options.
    for (auto& entry : list) {
        entry->load();
    }
}

void logCatalogue(const CodecList& list) {
    for (const auto& entry : list) {
        // The text goes through "%s" because help texts may contain percent signs, which must not
        // be read as a format.
        FW_LOG(LOG_INFO, "%s", entry->text().c_str());
    }
}

const CodecList& encoderCatalogue() {
    // Kept until the process ends, like the tables it mirrors.
    static CodecList* catalogue = nullptr;
    static std::once_flag once;
    // Threads that arrive during the first build wait here until it is done, so none sees a
    // half-filled list.
    std::call_once(once, [] {
        catalogue = new CodecList();
        buildCatalogue(*catalogue);
    });
    return *catalogue;
}

// The entry belongs to the catalogue and stays valid until the process ends; callers must not
// delete it. Null means the name is not in the list.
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
    // Replaces the range read from FFmpeg's table, which ValueFits then applies: "51" passes and
    // "51.5" is refused.
    setDoubleOption("crf", 51, -1, -1);
    setDoubleOption("crf_max", 51, -1, -1);
    return true;
}

namespace FFmpegWrapper {

namespace {

// Returns false in each case, so a caller can report the reason and fail in one statement. A null
// `why` drops the reason.
bool Refuse(std::string* why, const char* reason) {
    if (why != nullptr) {
        *why = reason;
    }
    return false;
}

bool ParseInteger(std::string_view text, int64_t& out) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // std::from_chars takes a minus sign but no plus, so a leading plus is stepped over first.
    if (first != last && *first == '+') {
        ++first;
    }
    const auto result = std::from_chars(first, last, out);
    // The whole text must be used up: "12k" stops at the k and fails, as do "", "+" and a number
    // too large for 64 bits. `out` may already be changed on failure (12 for "12k"), so use it
    // only after true.
    return first != last && result.ec == std::errc() && result.ptr == last;
}

bool ParseNumber(const std::string& text, double& out) {
    // The stream would skip leading blanks, so they are refused here. The cast is needed because
    // std::isspace is undefined for negative char values.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())) != 0) {
        return false;
    }
    std::istringstream in(text);
    // A new stream takes the global locale, which may expect a decimal comma. The classic one
    // reads "1.5" the same way everywhere.
    in.imbue(std::locale::classic());
    in >> out;
    // Reaching the end of the text proves nothing is left over: "1,5" stops at the comma and
    // fails.
    return !in.fail() && in.eof() && std::isfinite(out);
}

// A named value of the option's unit, or "+"-joined names (flags).
bool IsConstantName(const ConstantsOption& option, const std::string& text) {
    if (text.empty()) {
        return false;
    }
    size_t start = text.front() == '+' ? 1 : 0;
    // The bound includes text.size() so that a trailing plus is caught. For "a+" the second round
    // starts at 2, yields an empty token and fails; "a+b" ends after "b" with start at 4.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('+', start), text.size());
        const std::string token = text.substr(start, end - start);
        const bool known = std::any_of(option.constants.begin(), option.constants.end(),
                                       [&](const auto& constant) { return constant->name == token; });
        if (!known) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool ValueFits(const Option& option, const std::string& value) {
    // Must be tested before Int64Option, its base class, which would match as well and refuse
    // names. A text that parses as an integer is judged by the range alone; one such as "4.1" is
    // looked up among the names.
    if (const auto* constants = dynamic_cast<const ConstantsOption*>(&option)) {
        int64_t number = 0;
        if (ParseInteger(value, number)) {
            return number >= constants->min && number <= constants->max;
        }
        return IsConstantName(*constants, value);
    }
    if (const auto* integer = dynamic_cast<const Int64Option*>(&option)) {
        int64_t number = 0;
        return ParseInteger(value, number) && number >= integer->min && number <= integer->max;
    }
    if (const auto* real = dynamic_cast<const DoubleOption*>(&option)) {
        double number = 0.0;
        return ParseNumber(value, number) && number >= real->min && number <= real->max;
    }
    if (dynamic_cast<const RationalOption*>(&option) != nullptr) {
        // Takes "30000/1001", "30000:1001" or a plain number. A denominator of zero or below is
        // refused, and "1/2/3" fails because "2/3" is not an integer.
        const size_t slash = value.find_first_of("/:");
        int64_t num = 0;
        int64_t den = 0;
        if (slash == std::string::npos) {
            double number = 0.0;
            return ParseNumber(value, number);
        }
        return ParseInteger(std::string_view(value).substr(0, slash), num) &&
               ParseInteger(std::string_view(value).substr(slash + 1), den) && den > 0;
    }
    // Text: one short line.
    return value.size() <= 256 && std::none_of(value.begin(), value.end(), [](char c) {
               // Control characters, line breaks among them, are refused. The cast keeps bytes
               // from 0x80 up, as in UTF-8 text, from counting as negative and so as below 0x20.
               // An empty text passes.
               return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
           });
}

// Options whose value names a file, or hands a whole list of further settings to the library.
bool IsFileOrDictionaryOption(const std::string& encoderName, const std::string& key) {
    // Matched by exact name for any encoder, before FFmpeg's table is consulted, since a string
    // type does not reveal what its text is used for.
    static const char* const kNeverFromFile[] = {"stats", "passlogfile", "x264opts", "x265-params"};
    for (const char* name : kNeverFromFile) {
        if (key == name) {
            return true;
        }
    }
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName.c_str());
    if (codec == nullptr || codec->priv_class == nullptr) {
        return false;
    }
    // AV_OPT_SEARCH_FAKE_OBJ says that the pointer leads to a class and not to a real object, so
    // no codec context is needed. The const is cast away to suit the signature; the search writes
    // nothing.
    const AVOption* opt = av_opt_find(const_cast<AVClass**>(&codec->priv_class), key.c_str(), nullptr, 0,
                                      AV_OPT_SEARCH_FAKE_OBJ);
    return opt != nullptr && opt->type == AV_OPT_TYPE_DICT;
}

}  // namespace

bool checkStoredOption(const std::string& encoderName, const std::string& key, const std::string& value,
                       std::string* why) {
    // On refusal `why` receives the reason of the first check that fails; on success it is left
    // untouched.
    const CodecInfo* entry = findCatalogueEntry(encoderName);
    if (entry == nullptr) {
        return Refuse(why, "the encoder has no option catalogue");
    }
    // Comes before the lookup, because such options can be in the catalogue as plain strings and
    // nearly any short line would fit them.
    if (IsFileOrDictionaryOption(encoderName, key)) {
        return Refuse(why, "this option is never taken from a file");
    }
    const Option* option = entry->find(key);
    if (option == nullptr) {
        return Refuse(why, "the encoder has no such option");
    }
    // For the libx264 entry, "crf" with "23" passes, while "60" is refused here because adjust set
    // the maximum to 51.
    if (!ValueFits(*option, value)) {
        return Refuse(why, "the value does not fit the option");
    }
    return true;
}

}  // namespace FFmpegWrapper
