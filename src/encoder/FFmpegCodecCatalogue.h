#pragma once
// The catalogue of the private options of the video encoders the export knows by name, read from
// FFmpeg's own option tables once per process. Option sets stored for an encoder apply only when the
// encoder has an entry here.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace FFmpegWrapper {

class Option {
public:
    Option(std::string name, std::string help) : name(std::move(name)), help(std::move(help)) {}
    virtual ~Option() = default;
    virtual Option* clone() const = 0;
    // "\n\t" + name, then " - " + help when there is help.
    virtual std::string text() const;

    std::string name;
    std::string help;
};

class Int64Option : public Option {
public:
    Int64Option(std::string name, std::string help, int64_t value, int64_t min, int64_t max)
        : Option(std::move(name), std::move(help)), value(value), min(min), max(max) {}
    Option* clone() const override { return new Int64Option(*this); }
    std::string text() const override;

    int64_t value;
    int64_t min;
    int64_t max;
};

class DoubleOption : public Option {
public:
    DoubleOption(std::string name, std::string help, double value, double min, double max)
        : Option(std::move(name), std::move(help)), value(value), min(min), max(max) {}
    Option* clone() const override { return new DoubleOption(*this); }
    std::string text() const override;

    double value;
    double min;
    double max;
};

class StringOption : public Option {
public:
    StringOption(std::string name, std::string help, std::string value)
        : Option(std::move(name), std::move(help)), value(std::move(value)) {}
    Option* clone() const override { return new StringOption(*this); }
    std::string text() const override;

    std::string value;
};

class RationalOption : public Option {
public:
    RationalOption(std::string name, std::string help, int32_t numerator, int32_t denominator)
        : Option(std::move(name), std::move(help)), numerator(numerator), denominator(denominator) {}
    Option* clone() const override { return new RationalOption(*this); }
    std::string text() const override;

    int32_t numerator;
    int32_t denominator;
};

// One named value of an option's unit.
class AvailableOption {
public:
    AvailableOption(std::string name, std::string help, int64_t value)
        : name(std::move(name)), help(std::move(help)), value(value) {}
    virtual ~AvailableOption() = default;

    std::string name;
    std::string help;
    int64_t value;
};

class ConstantsOption : public Int64Option {
public:
    ConstantsOption(std::string name, std::string help, int64_t value, int64_t min, int64_t max, std::string unit)
        : Int64Option(std::move(name), std::move(help), value, min, max), unit(std::move(unit)) {}
    ConstantsOption(const ConstantsOption& other);
    ConstantsOption& operator=(const ConstantsOption&) = delete;
    Option* clone() const override { return new ConstantsOption(*this); }
    std::string text() const override;

    std::string unit;
    std::vector<std::unique_ptr<AvailableOption>> constants;
};

class CodecInfo {
public:
    explicit CodecInfo(std::string name) : name(std::move(name)) {}
    virtual ~CodecInfo() = default;
    CodecInfo(const CodecInfo&) = delete;
    CodecInfo& operator=(const CodecInfo&) = delete;

    // Runs at the end of load; true unless an encoder narrows its options and fails.
    virtual bool adjust() { return true; }

    // Fills the entry from FFmpeg: false when the encoder is missing or has no private options.
    bool load();
    const Option* find(const std::string& optionName) const;
    Option* find(const std::string& optionName);

    // Each does nothing when the option is missing or of another kind.
    void setDoubleOption(const std::string& optionName, double max, double min, double value);
    void setInt64Option(const std::string& optionName, int64_t max, int64_t min, int64_t value);
    void setStringOption(const std::string& optionName, const std::string& value);
    void setConstantsOption(const std::string& optionName, int64_t value);
    void setRationalOption(const std::string& optionName, int32_t numerator, int32_t denominator);

    std::string text() const;

    std::string name;
    std::string longName;
    std::vector<std::unique_ptr<Option>> options;
};

using CodecList = std::vector<std::unique_ptr<CodecInfo>>;

// Appends the eighteen known encoders in their fixed order, then loads each.
void buildCatalogue(CodecList& list);
// Logs each entry's text at the information level.
void logCatalogue(const CodecList& list);

// The process-wide catalogue, built completely on first use (under a one-time guard) and never
// changed afterwards.
const CodecList& encoderCatalogue();
// The entry whose name equals encoderName exactly, or null.
const CodecInfo* findCatalogueEntry(const std::string& encoderName);

// Whether an option read from a stored file may reach the encoder: the catalogue lists the key for
// the encoder, the key is none of the options that name files or take a dictionary of further
// options ("stats", "passlogfile", "x264opts", "x264-params" and the like), and the value fits the
// option's kind and range or names one of its values. On refusal, `why` (when given) says why.
bool checkStoredOption(const std::string& encoderName, const std::string& key, const std::string& value,
                       std::string* why = nullptr);

}  // namespace FFmpegWrapper

class libx264CodecInfo : public FFmpegWrapper::CodecInfo {
public:
    libx264CodecInfo() : CodecInfo("libx264") {}
    // Gives "crf" and "crf_max" the range -1..51 with -1 as default.
    bool adjust() override;
};

// The other known encoders differ only in their name.
#define FW_PLAIN_CODEC_INFO(ClassName, encoderName)                  \
    class ClassName : public FFmpegWrapper::CodecInfo {              \
    public:                                                          \
        ClassName() : CodecInfo(encoderName) {}                      \
    };
FW_PLAIN_CODEC_INFO(librav1eCodecInfo, "librav1e")
FW_PLAIN_CODEC_INFO(libsvtav1CodecInfo, "libsvtav1")
FW_PLAIN_CODEC_INFO(libaom_av1CodecInfo, "libaom-av1")
FW_PLAIN_CODEC_INFO(h264_amfCodecInfo, "h264_amf")
FW_PLAIN_CODEC_INFO(h264_mfCodecInfo, "h264_mf")
FW_PLAIN_CODEC_INFO(h264_nvencCodecInfo, "h264_nvenc")
FW_PLAIN_CODEC_INFO(h264_qsvCodecInfo, "h264_qsv")
FW_PLAIN_CODEC_INFO(libx265CodecInfo, "libx265")
FW_PLAIN_CODEC_INFO(hevc_amfCodecInfo, "hevc_amf")
FW_PLAIN_CODEC_INFO(hevc_mfCodecInfo, "hevc_mf")
FW_PLAIN_CODEC_INFO(hevc_nvencCodecInfo, "hevc_nvenc")
FW_PLAIN_CODEC_INFO(hevc_qsvCodecInfo, "hevc_qsv")
FW_PLAIN_CODEC_INFO(mpeg4CodecInfo, "mpeg4")
FW_PLAIN_CODEC_INFO(libxvidCodecInfo, "libxvid")
FW_PLAIN_CODEC_INFO(libvpxCodecInfo, "libvpx")
FW_PLAIN_CODEC_INFO(libvpx_vp9CodecInfo, "libvpx-vp9")
FW_PLAIN_CODEC_INFO(vp9_qsvCodecInfo, "vp9_qsv")
#undef FW_PLAIN_CODEC_INFO
