/*
 * Exercises the records kept for video, audio and subtitle streams: their defaults, the setters
 * that refuse impossible values, and the trip to JSON and back. Serialization builds a value in a
 * document's allocator, so that document has to outlive the value. Deserialization merges into the
 * record it is called on: a member that is absent or has the wrong type leaves its field as it
 * was, and only a value that is not an object makes these reads answer -1.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <functional>

#include "support/LogCapture.h"
#include "resource/CAudioTrack.h"
#include "resource/CSubtitleTrack.h"
#include "resource/CVideoTrack.h"

namespace {

// The writer adds no white space and keeps the order of the members, so the results can be
// compared as exact text.
std::string StreamRecordToText(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

TEST(StreamRecordTest, NewRecordsHaveTheirDefaults) {
    CVideoTrack video;
    EXPECT_EQ(-1, video.GetIndex());
    // An unset rate is 0/1 and not 0/0, so its denominator can be divided by.
    EXPECT_EQ((TrackRational{0, 1}), video.GetFrameRate());
    EXPECT_EQ((TrackRational{0, 1}), video.GetAvgFrameRate());
    EXPECT_EQ((TrackRational{0, 1}), video.GetRealFrameRate());
    EXPECT_EQ((TrackRational{0, 1}), video.GetAspect());
    EXPECT_EQ(nullptr, video.GetColorParameter());
    EXPECT_FALSE(video.IsBest());

    CColorParameter colour;
    EXPECT_EQ(23, colour.primaries);
    EXPECT_EQ(19, colour.transfer);
    EXPECT_EQ(15, colour.matrix);
    EXPECT_EQ(0, colour.range);
    EXPECT_EQ(1, colour.whitePoint.y.den);
    EXPECT_FALSE(colour.hasPrimaries || colour.hasLuminance);
}

// Each refused value keeps the old field and logs its message at the given level (or nothing).
TEST(StreamRecordTest, SettersRefuseImpossibleValues) {
    LogCapture log;
    CVideoTrack video;
    // Valid values go in first, so that the checks after the loop can tell a kept value from a
    // default.
    video.SetDuration(3.5);
    video.SetWidth(160);
    video.SetHeight(90);
    video.SetFrameRate(25, 1);
    video.SetAvgFrameRate(25, 1);
    video.SetRealFrameRate(25, 1);
    video.SetAspect(16, 9);
    video.SetCodec("h264");

    struct Case {
        const char* what;
        std::function<void()> call;
        int level;  // -1: no message at all
        const char* message;
    };
    // The calls capture the same record by reference and run in turn, so the final checks cover
    // the whole sequence.
    const std::vector<Case> cases = {
        {"duration", [&] { video.SetDuration(-1); }, LOG_WARN, "set track duration -1.000000"},
        {"width", [&] { video.SetWidth(0); }, LOG_WARN, "set video width failed (0)"},
        {"height", [&] { video.SetHeight(-4); }, LOG_WARN, "set video height failed (-4)"},
        {"rate", [&] { video.SetFrameRate(30000, 0); }, LOG_WARN, "set video track frame rate failed"},
        {"avg", [&] { video.SetAvgFrameRate(30000, 0); }, LOG_DEBUG, "set video track avg frame rate failed"},
        {"real", [&] { video.SetRealFrameRate(1, 0); }, LOG_WARN, "set video track real frame rate failed"},
        {"aspect", [&] { video.SetAspect(4, 0); }, -1, ""},
        {"codec", [&] { video.SetCodec(""); }, LOG_WARN, "set track codec failed"},
        {"codec null", [&] { video.SetCodec(nullptr); }, LOG_WARN, "set track codec failed"},
        {"long name", [&] { video.SetCodecLongName(""); }, LOG_WARN, "set track codec long name failed"},
        {"profile", [&] { video.SetProfile(nullptr); }, LOG_WARN, "set track codec profile failed"},
        {"language", [&] { video.SetLanguage(""); }, LOG_WARN, "set track language failed"},
    };
    for (const Case& c : cases) {
        // Without this, a message from an earlier row could satisfy the check; the two codec rows
        // expect the same text.
        log.Reset();
        c.call();
        if (c.level < 0) {
            EXPECT_EQ(0u, log.Count()) << c.what;
        } else {
            EXPECT_TRUE(log.Has(static_cast<LOGLEVEL>(c.level), c.message)) << c.what;
        }
    }
    EXPECT_DOUBLE_EQ(3.5, video.GetDuration());
    EXPECT_EQ(160, video.GetWidth());
    EXPECT_EQ(90, video.GetHeight());
    EXPECT_EQ((TrackRational{25, 1}), video.GetFrameRate());
    EXPECT_EQ((TrackRational{25, 1}), video.GetAvgFrameRate());
    EXPECT_EQ((TrackRational{25, 1}), video.GetRealFrameRate());
    EXPECT_EQ((TrackRational{16, 9}), video.GetAspect());
    EXPECT_EQ("h264", video.GetCodec());

    // A subtitle stream may be 0 wide; a video stream may not.
    CSubtitleTrack subtitle;
    subtitle.SetWidth(0);
    subtitle.SetHeight(0);
    EXPECT_EQ(0, subtitle.GetWidth());
    log.Reset();
    subtitle.SetWidth(-1);
    EXPECT_TRUE(log.Has(LOG_WARN, "set subtitle width failed (-1)"));
    CAudioTrack audio;
    audio.SetSamplerate(44100);
    audio.SetSamplerate(0);
    EXPECT_TRUE(log.Has(LOG_WARN, "set audio samplerate failed (0)"));
    EXPECT_EQ(44100, audio.GetSamplerate());
}

TEST(StreamRecordTest, VideoRecordRoundTripsEveryWrittenField) {
    CVideoTrack video;
    video.SetIndex(2);
    video.SetDuration(12.5);
    // Larger than a 32-bit integer can hold (4294967295 at most), so a narrowing anywhere on the
    // way to JSON and back would show.
    video.SetBitrate(int64_t{5000000000});
    video.SetCodec("h264");
    video.SetCodecLongName("H.264 / AVC");
    video.SetProfile("High");
    video.SetLanguage("und");
    video.SetBestTrack();
    // This flag, the metadata and the colour parameter are set only to show that they are left out
    // of the JSON.
    video.SetDecoderAvailable(true);
    video.Metadata()["handler_name"] = "VideoHandler";
    video.SetWidth(1920);
    video.SetHeight(1080);
    video.SetFrameRate(30000, 1001);
    video.SetAvgFrameRate(2997, 100);
    // Kept as given: 60/2 is written and read back as 60/2, not reduced to 30/1.
    video.SetRealFrameRate(60, 2);
    video.SetBFrame(true);
    video.SetCoverArt(true);
    video.SetAspect(16, 9);
    video.SetRotate(270);
    video.SetColorParameter(new CColorParameter());

    rapidjson::Document document;
    const rapidjson::Value object = video.Serialization(document.GetAllocator());
    // Comparing text pins the order of the members and the spelling of the keys, which are
    // case-sensitive: FrameRate, but AvgFramerate and RealFramerate.
    EXPECT_EQ(
        "{\"Index\":2,\"Duration\":12.5,\"Bitrate\":5000000000,\"Codec\":\"h264\",\"CodecLongName\":\"H.264 "
        "/ "
        "AVC\",\"Profile\":\"High\",\"Language\":\"und\",\"Best\":true,\"Width\":1920,\"Height\":1080,"
        "\"FrameRate\":{\"num\":30000,\"den\":1001},\"AvgFramerate\":{\"num\":2997,\"den\":100},"
        "\"RealFramerate\":{\"num\":60,\"den\":2},\"BFrame\":true,\"CoverArt\":true,\"Aspect\":{\"num\":16,"
        "\"den\":9},\"Rotate\":270}",
        StreamRecordToText(object));

    CVideoTrack copy;
    ASSERT_EQ(0, copy.Deserialization(object));
    EXPECT_EQ(2, copy.GetIndex());
    EXPECT_DOUBLE_EQ(12.5, copy.GetDuration());
    EXPECT_EQ(int64_t{5000000000}, copy.GetBitrate());
    EXPECT_EQ("H.264 / AVC", copy.GetCodecLongName());
    EXPECT_EQ("High", copy.GetProfile());
    EXPECT_EQ("und", copy.GetLanguage());
    EXPECT_TRUE(copy.IsBest());
    EXPECT_EQ(1080, copy.GetHeight());
    EXPECT_EQ((TrackRational{30000, 1001}), copy.GetFrameRate());
    EXPECT_EQ((TrackRational{2997, 100}), copy.GetAvgFrameRate());
    EXPECT_EQ((TrackRational{60, 2}), copy.GetRealFrameRate());
    EXPECT_TRUE(copy.HasBFrame());
    EXPECT_TRUE(copy.IsCoverArt());
    EXPECT_EQ((TrackRational{16, 9}), copy.GetAspect());
    EXPECT_EQ(270, copy.GetRotate());
    // Not written: stay at their defaults.
    EXPECT_FALSE(copy.IsDecoderAvailable());
    EXPECT_TRUE(copy.Metadata().empty());
    EXPECT_EQ(nullptr, copy.GetColorParameter());
}

TEST(StreamRecordTest, AudioAndSubtitleRecords) {
    CAudioTrack audio;
    audio.SetIndex(1);
    audio.SetSamplerate(48000);
    audio.Channels() = {"FL", "FR"};
    rapidjson::Document document;
    const rapidjson::Value object = audio.Serialization(document.GetAllocator());
    // The fragment runs to the closing brace, so the channel list must also be the last member.
    EXPECT_NE(std::string::npos,
              StreamRecordToText(object).find("\"Best\":false,\"Samplerate\":48000,\"Channels\":[\"FL\","
                                  "\"FR\"]}"));

    // Read names are appended after the ones already there.
    CAudioTrack other;
    // Reading into a record that already has names therefore does not replace them; a caller who
    // wants an exact copy starts with an empty list.
    other.Channels() = {"LFE"};
    ASSERT_EQ(0, other.Deserialization(object));
    EXPECT_EQ((std::vector<std::string>{"LFE", "FL", "FR"}), other.Channels());
    EXPECT_EQ(48000, other.GetSamplerate());

    CSubtitleTrack subtitle;
    // Set but never written: the checks below find the index in the object and no width.
    subtitle.SetWidth(640);
    subtitle.SetIndex(3);
    const rapidjson::Value subtitleObject = subtitle.Serialization(document.GetAllocator());
    EXPECT_FALSE(subtitleObject.HasMember("Width"));
    EXPECT_EQ(3, subtitleObject["Index"].GetInt());
}

// Missing keys leave fields alone; ill-typed ones are skipped, never crash.
TEST(StreamRecordTest, ReadingToleratesMissingAndMalformedMembers) {
    // Index is a string, Codec a number, Height a fraction and BFrame a number instead of a
    // boolean, so those four fields keep their values. Duration is an integer, which is accepted
    // where a floating-point number is held.
    rapidjson::Document document;
    document.Parse(
        "{\"Index\":\"7\",\"Duration\":2,\"Codec\":5,\"Width\":160,\"Height\":1.5,"
        "\"FrameRate\":{\"num\":50},\"AvgFramerate\":[1,2],\"Aspect\":{\"den\":3},\"BFrame\":1}");
    ASSERT_FALSE(document.HasParseError());
    CVideoTrack video;
    // The two halves of a rate are read separately: {"num":50} over 25/2 gives 50/2, and {"den":3}
    // over the default 0/1 gives 0/3. An array in place of the object changes nothing.
    video.SetFrameRate(25, 2);
    video.SetHeight(90);
    ASSERT_EQ(0, video.Deserialization(document));
    EXPECT_EQ(-1, video.GetIndex());
    EXPECT_DOUBLE_EQ(2.0, video.GetDuration());
    EXPECT_TRUE(video.GetCodec().empty());
    EXPECT_EQ(160, video.GetWidth());
    EXPECT_EQ(90, video.GetHeight());
    EXPECT_EQ((TrackRational{50, 2}), video.GetFrameRate());
    EXPECT_EQ((TrackRational{0, 1}), video.GetAvgFrameRate());
    EXPECT_EQ((TrackRational{0, 3}), video.GetAspect());
    EXPECT_FALSE(video.HasBFrame());
    EXPECT_FALSE(video.IsBest());

    rapidjson::Document audioDocument;
    audioDocument.Parse("{\"Channels\":[\"FL\",3,null,\"FR\"],\"Samplerate\":\"x\"}");
    CAudioTrack audio;
    ASSERT_EQ(0, audio.Deserialization(audioDocument));
    // The number and the null inside the array are passed over one by one; the names around them
    // are kept in order.
    EXPECT_EQ((std::vector<std::string>{"FL", "FR"}), audio.Channels());
    // A list of the wrong type adds nothing, so the two names from the previous read remain.
    audioDocument.Parse("{\"Channels\":\"FL\"}");
    ASSERT_EQ(0, audio.Deserialization(audioDocument));
    EXPECT_EQ(2u, audio.Channels().size());

    rapidjson::Value notAnObject(5);
    EXPECT_EQ(-1, video.Deserialization(notAnObject));
}

TEST(StreamRecordTest, MetadataKeysComeInKeyOrder) {
    CTrack track;
    track.Metadata()["title"] = "Main";
    track.Metadata()["language"] = "fra";
    // The old entry must be gone afterwards: the call replaces the contents of the list, unlike
    // the channel names above, which are appended.
    std::vector<std::string> keys = {"stale"};
    track.GetMetadataKeys(keys);
    EXPECT_EQ((std::vector<std::string>{"language", "title"}), keys);
    EXPECT_STREQ("fra", track.GetMetadata("language"));
    EXPECT_EQ(nullptr, track.GetMetadata("rotate"));
    // A null key is answered like an unknown one.
    EXPECT_EQ(nullptr, track.GetMetadata(nullptr));
}

}  // namespace
