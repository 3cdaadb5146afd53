/*
 * Checks how encoder profiles and encoder option sets are kept in two JSON files in a project
 * folder. Each test works in its own scratch folder and goes mainly through CEncodeProfle, then
 * compares the bytes on disk, the listed names or the captured log lines. MakeProfile sets up the
 * profile object, and the expectations rest on its 25 fps and on the storage being read by the
 * time it returns. Tests of damaged input therefore write the file and start the log capture
 * before they call it. Save calls take the name by reference and may replace it, which is why the
 * tests assign the name again before each save.
 */
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "encoder/CEncodeProfle.h"
#include "encoder/ProfileStorage.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/ScratchDir.h"

namespace {

constexpr std::array<bool, 8> kProfileStorageNoHardware{};

// A profile as the export driver sets it up: 1080p 25 fps with video and audio, in `format`.
std::unique_ptr<CEncodeProfle> MakeProfile(const std::string& folder, int format, bool video = true) {
    auto profile = std::make_unique<CEncodeProfle>(folder);
    profile->setVideoGeometry(1920, 1080, {25, 1}, kProfileStorageNoHardware);
    profile->setStreams(video, true, {25, 1}, 10.0, 10.0);
    profile->setOutputFormat(format, false);
    return profile;
}

// Binary mode keeps the bytes as they are on disk, so whole-file comparisons also cover the
// closing newline. A file that can't be opened reads as an empty text, not as an error.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed when this statement ends and
    // can be read straight afterwards.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

using Names = std::vector<std::string>;

// ---- EncoderProfile.json

TEST(StoredProfiles, TakenNamesAreRefusedWithAFreeOne) {
    ScratchDir dir;
    const std::string file = dir / ProfileStorage::kProfileFileName;
    auto mp4 = MakeProfile(dir.path(), EXPORT_FORMAT_MP4);
    // Each name is copied into a std::string because saveProfile needs a variable it can write to.
    for (std::string refused : {"", "default"}) {
        EXPECT_FALSE(mp4->saveProfile(refused));
    }
    EXPECT_FALSE(std::filesystem::exists(file)) << "a refusal writes nothing";

    // With A and A_1 both stored, a second save of A must skip the taken suffix and put A_2 into
    // the variable. The refused call stores nothing, so the list still ends at A_1.
    std::string name = "A";
    ASSERT_TRUE(mp4->saveProfile(name));
    name = "A_1";
    ASSERT_TRUE(mp4->saveProfile(name));
    name = "A";
    EXPECT_FALSE(mp4->saveProfile(name));
    EXPECT_EQ(name, "A_2");
    EXPECT_EQ(mp4->profileNames(), (Names{"default", "A", "A_1"}));

    // Many suffixes, where byte order puts A_10 before A_2: the suggestion is still free.
    for (int n = 2; n <= 10; ++n) {
        std::string next = "A_" + std::to_string(n);
        ASSERT_TRUE(mp4->saveProfile(next));
    }
    // A_1 to A_10 are now taken. In byte order A_9 comes last, so counting on from the last name
    // would suggest A_10, which exists; the free name is A_11.
    name = "A";
    EXPECT_FALSE(mp4->saveProfile(name));
    EXPECT_EQ(name, "A_11");

    // The same name is free for another format.
    auto mkv = MakeProfile(dir.path(), EXPORT_FORMAT_MKV);
    name = "A";
    EXPECT_TRUE(mkv->saveProfile(name));
    EXPECT_EQ(name, "A");
    EXPECT_EQ(mkv->profileNames(), (Names{"default", "A"}));
}

TEST(StoredProfiles, FileHoldsWhatEachFormatStores) {
    ScratchDir dir;
    const std::string file = dir / ProfileStorage::kProfileFileName;
    auto gif = MakeProfile(dir.path(), EXPORT_FORMAT_GIF);
    std::string name = "recently";
    ASSERT_TRUE(gif->saveProfile(name));
    // The quality changes between two saves under the same name, so the 4 in the file shows that
    // the second save replaced the first. Other names are refused when taken; "recently" is not.
    gif->setQuality(4);
    name = "recently";
    ASSERT_TRUE(gif->saveProfile(name)) << "recently is overwritten";
    // The whole text is compared, so key order counts as well. Codec and bitrate come from the
    // object and are not fixed here. There is no audio object, although MakeProfile switched audio
    // on: a gif profile stores video alone.
    EXPECT_EQ(ReadText(file),
              "{\"profiles\":{\"gif\":{\"recently\":{\"video\":{\"videoEnabled\":true,\"vCodec\":" +
                  std::to_string(gif->videoCodec()) +
                  ",\"framerateNum\":25,\"framerateDen\":1,\"bestQuality\":false,\"quality\":4,\"brMode\":0,"
                  "\"bitrate\":" +
                  std::to_string(gif->bitrate(nullptr)) + ",\"crf\":\"\"}}}},\"version\":1}\n");

    // A second folder keeps the gif entry out of the text, so the search for "video" below sees
    // only what the mp3 profile wrote.
    ScratchDir audioDir;
    auto mp3 = MakeProfile(audioDir.path(), EXPORT_FORMAT_MP3, false);
    name = "voice";
    ASSERT_TRUE(mp3->saveProfile(name));
    const std::string audioText = ReadText(audioDir / ProfileStorage::kProfileFileName);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the text begins with this prefix.
    EXPECT_EQ(audioText.rfind("{\"profiles\":{\"mp3\":{\"voice\":{\"audio\":{\"audioEnabled\":true,\"aCodec\":1,", 0),
              0u)
        << audioText;
    EXPECT_EQ(audioText.find("video"), std::string::npos) << audioText;

    // Removing the last profile keeps the format as an empty object; removing a name not
    // stored still rewrites the file.
    gif->removeProfile("recently");
    EXPECT_EQ(ReadText(file), "{\"profiles\":{\"gif\":{}},\"version\":1}\n");
    // With the file gone, its reappearance proves that removing an unknown name writes it again.
    std::filesystem::remove(file);
    gif->removeProfile("nothing");
    EXPECT_TRUE(std::filesystem::exists(file));
    // Removing all profiles also drops the format's key, while removing the last one by name
    // leaves "gif":{} behind.
    gif->removeAllProfiles();
    EXPECT_EQ(ReadText(file), "{\"profiles\":{},\"version\":1}\n");
}

TEST(StoredProfiles, ARereadAudioProfileCarriesDefaultVideoValues) {
    ScratchDir dir;
    {
        auto mp3 = MakeProfile(dir.path(), EXPORT_FORMAT_MP3, false);
        mp3->setAudioBitrate(192000);
        std::string name = "voice";
        ASSERT_TRUE(mp3->saveProfile(name));
    }
    // This object starts with quality 5 and 30 fps, both unlike the defaults. Loading "voice",
    // whose file entry has no video part, must bring back 3, 25/1 and H.264 rather than leave the
    // 5 and 30 in place.
    auto later = MakeProfile(dir.path(), EXPORT_FORMAT_MP4);
    later->setQuality(5);
    VideoFPS rate{30, 1};
    later->setFrameRate(rate);
    later->setOutputFormat(EXPORT_FORMAT_MP3, false);
    EXPECT_EQ(later->profileNames(), (Names{"default", "voice"}));
    later->loadProfile("voice");
    EXPECT_EQ(later->audioBitrate(), 192000);
    EXPECT_EQ(later->quality(), 3);
    EXPECT_EQ(later->frameRate().num, 25);
    EXPECT_EQ(later->frameRate().den, 1);
    EXPECT_EQ(later->videoCodec(), VIDEO_CODEC_H264);
}

TEST(StoredProfiles, DamagedFilesGiveDefaultsAndOneLogLine) {
    // A sound audio part placed after a broken video part: reading 96000 instead of the default
    // 128000 shows that damage in one part doesn't cost the other.
    const std::string goodAudio = R"("audio":{"audioBitrate":96000})";
    struct Case {
        const char* label;
        std::string text;
        Names mp4Names;   // what the mp4 format lists afterwards
        // Zero means "A" is not expected to load, and then the rate and audio bitrate of the case
        // are not checked either.
        int quality;      // of "A" when it loads
        VideoFPS rate;
        int audioBitrate;
        bool logged;      // a damage warning
    };
    // Values that can't be used fall back to quality 3, 25/1 and 128000, one by one. Not
    // everything odd counts as damage: version 2, a repeated name and a numerator without its
    // denominator give defaults or the first entry silently, while a zero denominator or a version
    // written as text logs a warning. A bad entry doesn't take its neighbours with it: with "A":5
    // and "B":{}, B is still listed.
    const std::vector<Case> cases = {
        {"good", R"({"profiles":{"mp4":{"A":{"video":{"quality":5,"framerateNum":30,"framerateDen":1},)" + goodAudio +
                     "}}},\"version\":1}",
         {"default", "A"}, 5, {30, 1}, 96000, false},
        {"version 2", R"({"profiles":{"mp4":{"A":{}}},"version":2})", {"default"}, 0, {}, 0, false},
        {"version as text", R"({"profiles":{"mp4":{"A":{}}},"version":"1"})", {"default"}, 0, {}, 0, true},
        {"not JSON", R"({"profiles":{"mp4":)", {"default"}, 0, {}, 0, true},
        {"root an array", R"([1,2])", {"default"}, 0, {}, 0, true},
        {"profiles an array", R"({"profiles":[1],"version":1})", {"default"}, 0, {}, 0, true},
        {"duplicate name keeps the first",
         R"({"profiles":{"mp4":{"A":{"video":{"quality":2}},"A":{"video":{"quality":4}}}},"version":1})",
         {"default", "A"}, 2, {25, 1}, 128000, false},
        {"numerator alone", R"({"profiles":{"mp4":{"A":{"video":{"framerateNum":30}}}},"version":1})",
         {"default", "A"}, 3, {25, 1}, 128000, false},
        {"zero denominator", R"({"profiles":{"mp4":{"A":{"video":{"framerateNum":30,"framerateDen":0}}}},"version":1})",
         {"default", "A"}, 3, {25, 1}, 128000, true},
        {"quality as text", R"({"profiles":{"mp4":{"A":{"video":{"quality":"5"},)" + goodAudio + "}}},\"version\":1}",
         {"default", "A"}, 3, {25, 1}, 96000, true},
        {"video an array", R"({"profiles":{"mp4":{"A":{"video":[5],)" + goodAudio + "}}},\"version\":1}",
         {"default", "A"}, 3, {25, 1}, 96000, true},
        {"profile a number", R"({"profiles":{"mp4":{"A":5,"B":{}}},"version":1})", {"default", "B"}, 0, {}, 0, true},
        {"format a string", R"({"profiles":{"mp4":"A","mkv":{}},"version":1})", {"default"}, 0, {}, 0, true},
        {"bitrate beyond int", R"({"profiles":{"mp4":{"A":{"audio":{"audioBitrate":99999999999}}}},"version":1})",
         {"default", "A"}, 3, {25, 1}, 128000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchDir dir;
        WriteText(dir / ProfileStorage::kProfileFileName, c.text);
        LogCapture log;
        auto p = MakeProfile(dir.path(), EXPORT_FORMAT_MP4);
        EXPECT_EQ(p->profileNames(), c.mp4Names);
        int warnings = 0;
        for (const LoggedLine& line : log.All()) {
            // The comparison adds 0 or 1. Matching the file's name leaves unrelated warnings out,
            // and the exact count catches a file that is reported twice.
            warnings += line.level == LOG_WARN && line.message.find("EncoderProfile.json") != std::string::npos;
        }
        EXPECT_EQ(warnings, c.logged ? 1 : 0);
        if (c.quality != 0) {
            p->loadProfile("A");
            EXPECT_EQ(p->quality(), c.quality);
            EXPECT_EQ(p->frameRate().num, c.rate.num);
            EXPECT_EQ(p->frameRate().den, c.rate.den);
            EXPECT_EQ(p->audioBitrate(), c.audioBitrate);
        }
    }
}

TEST(StoredProfiles, MissingFileWarnsOnceAndWithoutProjectGoesToTheDataFolder) {
    ScratchDir dir;
    LogCapture log;
    // Neither "new" nor "project" exists yet, so both levels have to be created.
    auto p = MakeProfile(dir / "new/project", EXPORT_FORMAT_MP4);
    int warnings = 0;
    for (const LoggedLine& line : log.All()) {
        warnings += line.message == "Default EncoderProfile json file open failed!";
    }
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(p->profileNames(), (Names{"default"}));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "new/project")) << "the folder is made for the files";

    const ScopedEnv data("XDG_DATA_HOME", (dir / "data").c_str());
    {
        // With no project folder given, the path falls under XDG_DATA_HOME, which the line above
        // points into the scratch folder.
        CEncodeProfle noProject;
        ProfileStorage storage(noProject);
        EXPECT_EQ(storage.settingsFilePath(ProfileStorage::kProfileFileName),
                  dir / "data/Morvanta/Framewick/EncoderProfile.json");
    }
    // A folder that already ends in a slash must not give a doubled one in the path.
    CEncodeProfle trailing(dir.path() + "/");
    ProfileStorage storage(trailing, dir.path() + "/");
    EXPECT_EQ(storage.settingsFilePath(ProfileStorage::kOptionFileName), dir / "EncoderOption.json");
}

TEST(StoredProfiles, AFailedWriteLeavesTheOldFileWhole) {
    ScratchDir dir;
    const std::string file = dir / ProfileStorage::kProfileFileName;
    auto p = MakeProfile(dir.path(), EXPORT_FORMAT_MP4);
    std::string name = "first";
    ASSERT_TRUE(p->saveProfile(name));
    const std::string before = ReadText(file);

    // The file system refuses anything longer than 16 bytes (root ignores permissions, not limits).
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. Once ignored, a write past the limit fails with an
    // error that the storage can handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    rlimit tight = old;
    tight.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    name = "second";
    const bool saved = p->saveProfile(name);
    // The limit holds for the whole process, so it is lifted before any expectation can fail and
    // print, and before other tests write files.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(saved) << "the profile is kept in memory";
    // The new text would exceed 16 bytes, so a direct overwrite would leave a cut-off file; the
    // old text must still be there in full.
    EXPECT_EQ(ReadText(file), before);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename(), ProfileStorage::kProfileFileName) << "no temporary file left";
    }
}

// ---- EncoderOption.json

TEST(StoredOptionSets, NamesAndChoices) {
    ScratchDir dir;
    const std::string file = dir / ProfileStorage::kOptionFileName;
    auto p = MakeProfile(dir.path(), EXPORT_FORMAT_MP4);
    ASSERT_EQ(p->videoEncoderName(), "libx264");
    // Unlike profileNames, this list has no built-in "default" entry, though that name is refused
    // for saving all the same.
    EXPECT_TRUE(p->videoOptionSetNames().empty());

    std::string name;
    EXPECT_FALSE(p->saveVideoOptionSet(name));
    name = "default";
    EXPECT_FALSE(p->saveVideoOptionSet(name));
    EXPECT_FALSE(std::filesystem::exists(file));

    p->setVideoOption("preset", "slow");
    name = "N";
    ASSERT_TRUE(p->saveVideoOptionSet(name));
    // The file holds the choice made by the save.
    EXPECT_EQ(ReadText(file),
              "{\"video_options\":{\"libx264\":{\"N\":{\"preset\":\"slow\"},\"chosen\":\"N\"}},"
              "\"audio_options\":{},\"version\":1}\n");
    // Each save also makes its set the chosen one, so N_1 is chosen from here on, and that is what
    // blocks "recently" below.
    name = "N_1";
    ASSERT_TRUE(p->saveVideoOptionSet(name));
    name = "N";
    EXPECT_FALSE(p->saveVideoOptionSet(name));
    EXPECT_EQ(name, "N_2");

    name = "recently";
    EXPECT_FALSE(p->saveVideoOptionSet(name)) << "another set is chosen";
    p->setVideoOption("tune", "film");  // an edit forgets the choice
    EXPECT_EQ(p->chosenVideoOptionSet(), "");
    name = "recently";
    ASSERT_TRUE(p->saveVideoOptionSet(name));
    // "recently" leads the list although it was saved last; the others follow in name order.
    EXPECT_EQ(p->videoOptionSetNames(), (Names{"recently", "N", "N_1"}));

    ASSERT_TRUE(p->applyVideoOptionSet("N"));
    // Removing the chosen set passes the choice to a remaining one, here "recently", rather than
    // leaving it empty.
    p->removeVideoOptionSet("N");
    EXPECT_EQ(p->chosenVideoOptionSet(), "recently");

    // With nothing chosen, the encoder's choice empties the current options.
    p->removeAllVideoOptionSets();
    // Gives the next call something to clear: applying an empty name returns false, yet still
    // empties the options.
    p->setVideoOption("preset", "fast");
    EXPECT_FALSE(p->applyVideoOptionSet(""));
    EXPECT_TRUE(p->videoOptionsFor("libx264").options.empty());

    // An encoder listed without sets is written with its empty choice alone.
    EXPECT_TRUE(p->videoOptionSetNames().empty());
    // No such set exists; the call serves to have the file written again.
    p->removeVideoOptionSet("none");
    EXPECT_NE(ReadText(file).find("\"libx264\":{\"chosen\":\"\"}"), std::string::npos);
}

TEST(StoredOptionSets, ANewStorageReadsTheSetsBackAndKeepsThem) {
    ScratchDir dir;
    {
        auto p = MakeProfile(dir.path(), EXPORT_FORMAT_MP4);
        for (const char* preset : {"slow", "fast"}) {
            p->setVideoOption("preset", preset);
            std::string name = preset;
            ASSERT_TRUE(p->saveVideoOptionSet(name));
        }
    }
    auto p = MakeProfile(dir.path(), EXPORT_FORMAT_MP4);
    // The sets come back in name order, not in the order saved, while the choice is the one saved
    // last.
    EXPECT_EQ(p->videoOptionSetNames(), (Names{"fast", "slow"}));
    EXPECT_EQ(p->chosenVideoOptionSet(), "fast");
    EXPECT_EQ(p->videoOption("preset"), "fast") << "the chosen set is current";
    // The edit adds to the options the chosen set brought in, so "mine" holds preset and crf, and
    // the stored "fast" keeps its preset alone.
    p->setVideoOption("crf", "18");
    std::string name = "mine";
    ASSERT_TRUE(p->saveVideoOptionSet(name));
    EXPECT_EQ(ReadText(dir / ProfileStorage::kOptionFileName),
              "{\"video_options\":{\"libx264\":{\"fast\":{\"preset\":\"fast\"},\"mine\":{\"preset\":\"fast\","
              "\"crf\":\"18\"},\"slow\":{\"preset\":\"slow\"},\"chosen\":\"mine\"}},\"audio_options\":{},"
              "\"version\":1}\n");
}

TEST(StoredOptionSets, OnlyOptionsThatFitReachTheEncoder) {
    struct Case {
        const char* label;
        std::string text;
        std::vector<std::pair<std::string, std::string>> loaded;  // libx264's set "s"
        std::vector<std::string> dropped;                          // keys named in a log line
        bool damageLine;
    };
    // Wraps the given options as the chosen set "s" of libx264; being chosen, it becomes the
    // current options without an apply call.
    auto file = [](const std::string& options) {
        return R"({"video_options":{"libx264":{"s":{)" + options + R"(},"chosen":"s"}},"version":1})";
    };
    // A repeated option keeps its first place but takes its last value: preset slow, crf 20,
    // preset fast gives preset fast, then crf 20. Values are checked one by one, so crf 99 is
    // dropped and logged while the later crf 21 is taken.
    const std::vector<Case> cases = {
        {"repeated option", file(R"("preset":"slow","crf":"20","preset":"fast")"),
         {{"preset", "fast"}, {"crf", "20"}}, {}, false},
        {"never from a file",
         file(R"("stats":"/tmp/x.log","x264-params":"keyint=1","x264opts":"ref=1","preset":"slow")"),
         {{"preset", "slow"}}, {"stats", "x264-params", "x264opts"}, false},
        {"unknown and out of range", file(R"("bogus":"1","crf":"99","qp":"2x","crf":"21")"), {{"crf", "21"}},
         {"bogus", "crf", "qp"}, false},
        {"value not text", file(R"("crf":20,"preset":"slow")"), {{"preset", "slow"}}, {}, true},
        {"version 2", R"({"video_options":{"libx264":{"s":{"preset":"slow"},"chosen":"s"}},"version":2})", {}, {},
         false},
        {"version as text", R"({"video_options":{"libx264":{"s":{"preset":"slow"},"chosen":"s"}},"version":"1"})",
         {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchDir dir;
        WriteText(dir / ProfileStorage::kOptionFileName, c.text);
        LogCapture log;
        auto p = MakeProfile(dir.path(), EXPORT_FORMAT_MP4);
        EXPECT_EQ(p->videoOptionsFor("libx264").options, c.loaded);
        for (const std::string& key : c.dropped) {
            EXPECT_TRUE(log.Has(LOG_WARN, "option \"" + key + "\" of encoder \"libx264\" dropped")) << key;
        }
        // Lines about dropped options carry the file's name too, so either cause makes it appear;
        // a repeated option or version 2 must log nothing of the kind.
        EXPECT_EQ(log.Has(LOG_WARN, "EncoderOption.json: "), c.damageLine || !c.dropped.empty());
    }
}

TEST(StoredOptionSets, AudioSetsFromAFileCarryNoOptions) {
    ScratchDir dir;
    WriteText(dir / ProfileStorage::kOptionFileName,
              R"({"video_options":{},"audio_options":{"aac":{"s":{"b":"1"},"chosen":"s"}},"version":1})");
    LogCapture log;
    auto p = MakeProfile(dir.path(), EXPORT_FORMAT_MP4);
    ASSERT_EQ(p->audioEncoderName(), "aac");
    // The set loses its only option but stays listed and chosen.
    EXPECT_EQ(p->audioOptionSetNames(), (Names{"s"}));
    EXPECT_EQ(p->chosenAudioOptionSet(), "s");
    EXPECT_TRUE(log.Has(LOG_WARN, "option \"b\" of encoder \"aac\" dropped"));
}

}  // namespace
