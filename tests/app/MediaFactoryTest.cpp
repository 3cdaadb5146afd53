/*
 * Runs real media files, made with ffmpeg and other tools or patched byte by byte, through the
 * media factory and checks what it keeps, what it refuses and how it describes the result. A
 * suite-wide temporary folder holds the shared files; a test that needs a changed file writes it
 * under another name there. The refusal tests pair each null result with its warning line, and the
 * later ones use ffprobe as an independent reference for whether and how long a file decodes.
 * Helper functions between the tests edit container bytes in place, so that a single property
 * differs from a good file.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>

#include "app/CreateMediaFileResource.h"
#include "app/FFmpegMediaInfo.h"
#include "app/StreamThumbnailCache.h"
#include "base/Md5.h"
#include "support/LogCapture.h"
#include "support/MediaFixtures.h"
#include "support/SpawnCapture.h"
#include "resource/CSubtitleTrack.h"
#include "resource/SubtitleFileResource.h"

namespace {

// Media made once for the whole suite.
class MediaFactoryTest : public ::testing::Test {
protected:
    // Runs once before the first test, and the order matters: turned.mp4 is made from clip.mp4.
    // Tests share these files, so a test that wants to change one has to work on a copy. The
    // ASSERT macros return from the function on failure, which is why it has to return void.
    static void SetUpTestSuite() {
        folder_ = new fwtest::TempFolder();
        ASSERT_TRUE(fwtest::MakeVideoWithAudio(File("clip.mp4")));
        // Short enough that StillPictures expects it to count as a picture and not as a video.
        ASSERT_TRUE(fwtest::MakeVideoOnly(File("one.mp4"), 0.04));
        ASSERT_TRUE(fwtest::MakePicture(File("photo.png")));
        ASSERT_TRUE(fwtest::MakeAudioWithCover(File("song.mp3"), File("cover.png")));
        // The two WAV files lie on either side of the shortest length accepted: 0.02 s is refused
        // in TooShortIsRefused, 1 s is kept in AudioOnlyAndSubtitles.
        ASSERT_TRUE(fwtest::MakeAudioOnly(File("blip.wav"), 0.02));
        ASSERT_TRUE(fwtest::MakeAudioOnly(File("tone.wav"), 1.0));
        // The streams are copied, not encoded again, so the pixels stay lying on their side and
        // just the rotation entry differs from clip.mp4.
        ASSERT_TRUE(fwtest::RunFfmpeg(
            {"-i", File("clip.mp4"), "-c", "copy", "-metadata:s:v:0", "rotate=90", File("turned.mp4")}));
        ASSERT_TRUE(fwtest::WriteText(File("words.srt"), "1\n00:00:00,000 --> 00:00:02,500\nHello\n\n"));
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    // Goes through folder_, so it works only between SetUpTestSuite and TearDownTestSuite.
    static std::string File(const std::string& name) { return folder_->File(name); }

    // Takes ownership of the raw pointer the factory returns. A refusal becomes an empty
    // unique_ptr, which is what the tests compare with nullptr.
    static std::unique_ptr<MediaFileResource> Create(const std::string& path) {
        return std::unique_ptr<MediaFileResource>(MediaFileResourceFactory(nullptr, path.c_str(), nullptr));
    }

    static fwtest::TempFolder* folder_;
};

fwtest::TempFolder* MediaFactoryTest::folder_ = nullptr;

TEST_F(MediaFactoryTest, NamesThatAreNeverMedia) {
    LogCapture log;
    // Real media under names that must not be opened.
    for (const char* name : {"clip.TXT", "clip.ISO", "clip.lrcx", "clip", "photo.HEIC", "dir.mp4/clip"}) {
        const std::string path = File(name);
        // "dir.mp4/clip" has its dot in the folder name, so the extension must be taken from the
        // last path part alone. That folder has to exist before the copy.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::filesystem::copy_file(File("clip.mp4"), path, std::filesystem::copy_options::overwrite_existing);
        EXPECT_EQ(nullptr, Create(path)) << name;
    }
    // A video named .heic goes to the HEIC loader, which refuses it.
    EXPECT_TRUE(log.Has(LOG_WARN, "media file refused, it cannot be read"));
    EXPECT_EQ(nullptr, Create(""));
    EXPECT_EQ(1u, ExcludedMediaExtensions().count(".pdf"));
}

TEST_F(MediaFactoryTest, VideoWithAudioStreams) {
    auto resource = Create(File("clip.mp4"));
    ASSERT_NE(nullptr, resource);
    EXPECT_EQ("FFMPEG", resource->OpenWith());
    // The media type is a set of bits. The tests here pin 0x1 for video, 0x2 for audio, 0x4 for a
    // picture and 0x8 for subtitles, so a clip with sound gives 0x1 | 0x2 = 0x3.
    EXPECT_EQ(0x3, resource->GetMediaType());
    EXPECT_NEAR(2.0, resource->GetDuration(), 0.1);
    // The id is the MD5 of the path text, not of the file's content, so the same clip under
    // another path has another id.
    EXPECT_EQ(MD5HexOfNSString(File("clip.mp4")), resource->GetUuid());
    EXPECT_EQ("clip", resource->GetTitle());
    ASSERT_EQ(2u, resource->GetTrackCount());

    CVideoTrack* video = resource->GetBastVideoTrack();
    ASSERT_NE(nullptr, video);
    EXPECT_EQ(0, video->GetIndex());
    EXPECT_EQ(160, video->GetWidth());
    EXPECT_EQ(90, video->GetHeight());
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((TrackRational{25, 1}), video->GetFrameRate());
    EXPECT_EQ((TrackRational{16, 9}), video->GetAspect());
    EXPECT_EQ("h264", video->GetCodec());
    EXPECT_FALSE(video->GetCodecLongName().empty());
    EXPECT_TRUE(video->IsDecoderAvailable());
    EXPECT_TRUE(video->IsBest());
    EXPECT_GT(video->GetBitrate(), 0);
    ASSERT_NE(nullptr, video->GetColorParameter());
    EXPECT_EQ(1, video->GetColorParameter()->primaries);  // BT.709
    EXPECT_EQ(1, video->GetColorParameter()->transfer);
    EXPECT_EQ(1, video->GetColorParameter()->matrix);

    CAudioTrack* audio = resource->GetBastAudioTrack();
    ASSERT_NE(nullptr, audio);
    EXPECT_EQ(1, audio->GetIndex());
    EXPECT_EQ(44100, audio->GetSamplerate());
    EXPECT_EQ((std::vector<std::string>{"FL", "FR"}), audio->Channels());
    EXPECT_EQ("aac", audio->GetCodec());
    EXPECT_EQ("LC", audio->GetProfile());  // the stream's own profile
    EXPECT_EQ("eng", audio->GetLanguage());

    // The library thumbnail covers the 300 x 200 box.
    Thumbnail* thumbnail = resource->GetThumbnail();
    ASSERT_NE(nullptr, thumbnail);
    // To cover the box, the larger of 300 / 160 = 1.875 and 200 / 90 = 2.222 is the scale. The
    // height becomes 200 and the width 160 * 2.222 = 355.6, cut down to 355.
    EXPECT_EQ(355, thumbnail->GetWidth());
    EXPECT_EQ(200, thumbnail->GetHeight());

    // Stream records survive their JSON form.
    rapidjson::Document doc;
    CVideoTrack copy;
    // Zero means success. The serialized value takes its memory from doc's allocator, so doc has
    // to be alive while it is read.
    ASSERT_EQ(0, copy.Deserialization(video->Serialization(doc.GetAllocator())));
    EXPECT_EQ(video->GetWidth(), copy.GetWidth());
    EXPECT_EQ(video->GetFrameRate(), copy.GetFrameRate());
    EXPECT_EQ(video->GetCodec(), copy.GetCodec());
}

TEST_F(MediaFactoryTest, StillPictures) {
    for (const char* name : {"photo.png", "one.mp4"}) {
        auto resource = Create(File(name));
        ASSERT_NE(nullptr, resource) << name;
        EXPECT_TRUE(resource->IsImage()) << name;
        EXPECT_EQ(0x4, resource->GetMediaType()) << name;
        // A still has no length of its own, so it gets the default, which is kept in milliseconds
        // while GetDuration gives seconds. This holds for one.mp4 too, whose own 0.04 s are
        // ignored.
        EXPECT_DOUBLE_EQ(MediaFileResource::GetDefaultImageDurationMs() / 1000.0, resource->GetDuration())
            << name;
    }
}

TEST_F(MediaFactoryTest, AudioWithCoverArt) {
    auto resource = Create(File("song.mp3"));
    ASSERT_NE(nullptr, resource);
    // Audio 0x2 plus picture 0x4. The cover is stored as a video stream but must not set the video
    // bit, make the file an image or be chosen as the best video track.
    EXPECT_EQ(0x6, resource->GetMediaType());
    EXPECT_FALSE(resource->IsImage());
    EXPECT_EQ(nullptr, resource->GetBastVideoTrack());
    CAudioTrack* audio = resource->GetBastAudioTrack();
    ASSERT_NE(nullptr, audio);
    // The order of the two streams is left open: the cover is looked for at whichever of index 0
    // and 1 the audio track does not have.
    auto* cover = dynamic_cast<CVideoTrack*>(resource->GetTrack(audio->GetIndex() == 0 ? 1 : 0));
    ASSERT_NE(nullptr, cover);
    EXPECT_TRUE(cover->IsCoverArt());
    EXPECT_FALSE(cover->IsBest());
    ASSERT_NE(nullptr, resource->GetThumbnail());
    EXPECT_GT(resource->GetThumbnail()->GetWidth(), 0);
}

TEST_F(MediaFactoryTest, AudioOnlyAndSubtitles) {
    auto tone = Create(File("tone.wav"));
    ASSERT_NE(nullptr, tone);
    EXPECT_EQ(0x2, tone->GetMediaType());
    EXPECT_EQ(nullptr, tone->GetThumbnail());
    ASSERT_NE(nullptr, tone->GetBastAudioTrack());

    auto words = Create(File("words.srt"));
    ASSERT_NE(nullptr, words);
    EXPECT_EQ(0x8, words->GetMediaType());
    ASSERT_NE(nullptr, dynamic_cast<CSubtitleTrack*>(words->GetTrack(0)));
    // The length of a subtitle file is the end of its last cue, here 00:00:02,500.
    EXPECT_NEAR(2.5, words->GetDuration(), 0.01);
}

// A clip recorded on its side: the display matrix turns the record and the thumbnail upright.
TEST_F(MediaFactoryTest, RotatedVideo) {
    auto resource = Create(File("turned.mp4"));
    ASSERT_NE(nullptr, resource);
    CVideoTrack* video = resource->GetBastVideoTrack();
    ASSERT_NE(nullptr, video);
    // A quarter turn either way (the muxer's matrix convention decides which); the picture is upright.
    EXPECT_TRUE(video->GetRotate() == 90 || video->GetRotate() == 270) << video->GetRotate();
    ASSERT_NE(nullptr, resource->GetThumbnail());
    // The sides are those of the unrotated thumbnail, 355 x 200, swapped, so the box turns with
    // the picture. Covering an unturned 300 x 200 box with the upright 90 x 160 picture would give
    // 300 x 533.
    EXPECT_EQ(200, resource->GetThumbnail()->GetWidth());
    EXPECT_EQ(355, resource->GetThumbnail()->GetHeight());
}

// HDR10 light levels that only the HEVC stream's SEI messages carry (the container says nothing):
// they reach the probe through the decoded key frame, so tone mapping gets the real peak.
TEST_F(MediaFactoryTest, ContentLightLevelCarriedOnlyInTheVideoStream) {
    const std::string path = File("hdr.mkv");
    // The pair is the maximum content light level and the maximum frame-average level, read back
    // below as maxCLL and maxFALL.
    ASSERT_TRUE(fwtest::MakeHdr10Hevc(path, "1000,400"));
    auto resource = Create(path);
    ASSERT_NE(nullptr, resource);
    CVideoTrack* video = resource->GetBastVideoTrack();
    ASSERT_NE(nullptr, video);
    const CColorParameter* colour = video->GetColorParameter();
    ASSERT_NE(nullptr, colour);
    EXPECT_EQ(1000u, colour->maxCLL);
    EXPECT_EQ(400u, colour->maxFALL);
    EXPECT_EQ(16, colour->transfer);  // SMPTE ST 2084
    EXPECT_EQ(9, colour->primaries);  // BT.2020
    // Media without HDR metadata still reports none.
    auto plain = Create(File("clip.mp4"));
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(0u, plain->GetBastVideoTrack()->GetColorParameter()->maxCLL);
}

// Copies the pixels, so that they can be compared after the resource is gone. The size is line
// size times height, so row padding is included, and the line size must not be negative. A null
// thumbnail or null data gives an empty vector; since two empty vectors are equal, a caller has to
// rule that out before comparing.
std::vector<uint8_t> Pixels(const Thumbnail* thumbnail) {
    if (thumbnail == nullptr || thumbnail->GetData() == nullptr) {
        return {};
    }
    const size_t bytes = static_cast<size_t>(thumbnail->GetLineSize()) * static_cast<size_t>(thumbnail->GetHeight());
    return std::vector<uint8_t>(thumbnail->GetData(), thumbnail->GetData() + bytes);
}

// A file probed again in the same process (a project reopened) takes its picture, rotation and
// colour description from the first probe; a file that changed is probed anew.
TEST_F(MediaFactoryTest, KeyFrameResultsAreReusedUntilTheFileChanges) {
    StreamThumbnailCache& cache = StreamThumbnailCache::Instance();
    // The cache is shared by the whole process. Another test may already have probed turned.mp4,
    // and the first probe below would then count as a hit.
    cache.Clear();
    const std::string path = File("cached.mp4");
    // A copy, because this path gets other content further down and clip.mp4 has to stay as it is
    // for the other tests.
    std::filesystem::copy_file(File("clip.mp4"), path, std::filesystem::copy_options::overwrite_existing);
    const std::string hdr = File("cached_hdr.mkv");
    ASSERT_TRUE(fwtest::MakeHdr10Hevc(hdr, "1000,400"));

    struct Probed {
        std::vector<uint8_t> pixels;
        int width = 0;
        int height = 0;
        int rotation = 0;
        uint32_t maxCll = 0;
        int32_t transfer = 0;
    };
    // Reduces a file to plain values that outlive its resource. It returns a value, so ASSERT
    // macros cannot be used in it: a failed probe records a failure and returns a blank record,
    // which the emptiness check in the loop then catches.
    auto probe = [](const std::string& file) {
        Probed out;
        auto resource = Create(file);
        EXPECT_NE(nullptr, resource) << file;
        if (resource == nullptr || resource->GetBastVideoTrack() == nullptr || resource->GetThumbnail() == nullptr) {
            ADD_FAILURE() << file << ": no video track or thumbnail";
            return out;
        }
        out.pixels = Pixels(resource->GetThumbnail());
        out.width = resource->GetThumbnail()->GetWidth();
        out.height = resource->GetThumbnail()->GetHeight();
        out.rotation = resource->GetBastVideoTrack()->GetRotate();
        out.maxCll = resource->GetBastVideoTrack()->GetColorParameter()->maxCLL;
        out.transfer = resource->GetBastVideoTrack()->GetColorParameter()->transfer;
        return out;
    };
    // One plain, one rotated and one HDR file, so that picture, rotation and colour description
    // each have a case in which a lost value would show.
    for (const std::string& file : {path, File("turned.mp4"), hdr}) {
        SCOPED_TRACE(file);
        // Hits are compared with this starting count because the counter keeps running from file
        // to file: the first probe must add none, the second exactly one.
        const size_t hits = cache.Hits();
        const Probed first = probe(file);
        EXPECT_EQ(hits, cache.Hits());
        const Probed again = probe(file);
        EXPECT_EQ(hits + 1, cache.Hits());
        // Without this, two failed probes would compare as equal.
        ASSERT_FALSE(first.pixels.empty());
        EXPECT_EQ(first.pixels, again.pixels);
        EXPECT_EQ(first.width, again.width);
        EXPECT_EQ(first.height, again.height);
        EXPECT_EQ(first.rotation, again.rotation);
        EXPECT_EQ(first.maxCll, again.maxCll);
        EXPECT_EQ(first.transfer, again.transfer);
    }
    // The loop shows only that two probes agree with each other; the known values are checked
    // here.
    EXPECT_EQ(1000u, probe(hdr).maxCll);
    EXPECT_TRUE(probe(File("turned.mp4")).rotation == 90 || probe(File("turned.mp4")).rotation == 270);

    // Other content at the same path is a new file: decoded again, with its own picture.
    const Probed before = probe(path);
    const std::string other = File("other.mp4");
    ASSERT_TRUE(fwtest::MakeColourClipWithTone(other, "red", 440, 1.0));
    // Replaces the content while the path stays the same, so a cache that went by the path alone
    // would return the old picture.
    std::filesystem::rename(other, path);
    // Taken after the probe of the old content, which may itself add a hit.
    const size_t hits = cache.Hits();
    const Probed after = probe(path);
    EXPECT_EQ(hits, cache.Hits());
    EXPECT_NE(before.pixels, after.pixels);
    // Leaves no entries of this test behind for those that run later.
    cache.Clear();
}

TEST_F(MediaFactoryTest, SubtitleFileWrapsItsMediaFile) {
    MediaFileResource* words = MediaFileResourceFactory(nullptr, File("words.srt").c_str(), nullptr);
    ASSERT_NE(nullptr, words);
    // The argument is the base folder, not the relative path itself: with it set, the wrapper
    // reports "words.srt" relative to that folder.
    words->SetRelativePath(folder_->Path().c_str());
    SubtitleFileResource subtitle(nullptr, words, nullptr);
    EXPECT_EQ(words->GetUuid(), subtitle.GetUuid());
    EXPECT_EQ("words", subtitle.GetTitle());
    EXPECT_EQ(File("words.srt"), subtitle.GetPath());
    EXPECT_EQ("words.srt", subtitle.GetRelativePath());
    EXPECT_TRUE(subtitle.IsProjectResource());
    EXPECT_NEAR(2.5, subtitle.GetDuration(), 0.01);
    EXPECT_TRUE(subtitle.IsUnreferenced());
    rapidjson::Document doc;
    // The saved path is the relative one, unlike the full path that GetPath returns.
    const rapidjson::Value saved = subtitle.Serialization(doc);
    EXPECT_STREQ("SubtitleFileResource", saved["type"].GetString());
    EXPECT_STREQ("words.srt", saved["path"].GetString());

    // With no media file to ask, the id comes from the third argument, and path and length fall
    // back to empty and zero.
    SubtitleFileResource empty(nullptr, nullptr, "ID");
    EXPECT_EQ("ID", empty.GetUuid());
    EXPECT_EQ("", empty.GetPath());
    EXPECT_DOUBLE_EQ(0.0, empty.GetDuration());
    EXPECT_FALSE(empty.IsProjectResource());
}

// Streams without a known rate share what the container's rate leaves: a video stream is counted
// at 1 Mbit/s, the audio streams split the rest.
TEST_F(MediaFactoryTest, BitrateIsDistributedOverStreamsWithoutOne) {
    const std::string path = File("three.mkv");
    ASSERT_TRUE(fwtest::RunFfmpeg(
        {"-f",      "lavfi",     "-i",   "nullsrc=s=160x90:r=50:d=1,geq=lum='random(1)*255':cb=128:cr=128",
         "-f",      "lavfi",     "-i",   "sine=duration=1",
         "-f",      "lavfi",     "-i",   "sine=frequency=880:duration=1",
         "-map",    "0",         "-map", "1",
         "-map",    "2",         "-c:v", "libx264",
         "-preset", "ultrafast", "-qp",  "0",
         "-c:a",    "aac",       path}));
    auto resource = Create(path);
    ASSERT_NE(nullptr, resource);
    ASSERT_EQ(3u, resource->GetTrackCount());
    const int64_t total = resource->GetBitrate();
    // Random noise at 50 frames a second, coded without loss, is there to push the total this
    // high. A total below the video's fixed 1 Mbit/s would leave nothing to split.
    ASSERT_GT(total, 2000000);
    EXPECT_EQ(1000000, resource->GetTrack(0)->GetBitrate());
    // Integer division: a total of 9000001 would leave 8000001, and each audio stream would get
    // 4000000.
    EXPECT_EQ((total - 1000000) / 2, resource->GetTrack(1)->GetBitrate());
    EXPECT_EQ((total - 1000000) / 2, resource->GetTrack(2)->GetBitrate());
    // Only one of the two audio streams may be marked best, and here it is the first.
    EXPECT_TRUE(resource->GetTrack(1)->IsBest());
    EXPECT_FALSE(resource->GetTrack(2)->IsBest());
}

TEST_F(MediaFactoryTest, TooShortIsRefused) {
    LogCapture log;
    EXPECT_EQ(nullptr, Create(File("blip.wav")));
    EXPECT_TRUE(log.Has(LOG_WARN, "media file refused"));
}

// Damaged or hostile files are refused with a log line, never a crash.
TEST_F(MediaFactoryTest, DamagedAndHostileFiles) {
    const std::string clip = File("clip.mp4");
    const auto size = std::filesystem::file_size(clip);
    std::filesystem::copy_file(clip, File("truncated.mp4"),
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(File("truncated.mp4"), size / 3);
    ASSERT_TRUE(fwtest::WriteText(File("empty.mp4"), ""));
    ASSERT_TRUE(fwtest::WriteText(File("noise.mp4"), std::string(4096, '\x5a')));
    // The script here and the playlist below both name a good clip. Following the reference would
    // produce playable media, so a null result shows that it was not followed.
    ASSERT_TRUE(fwtest::WriteText(File("list.mp4"), "ffconcat version 1.0\nfile '" + clip + "'\n"));
    ASSERT_TRUE(fwtest::WriteText(
        File("list.m3u8"), "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\n" + clip + "\n#EXT-X-ENDLIST\n"));
    ASSERT_TRUE(fwtest::WriteText(File("tags.mkv"), ";FFMETADATA1\ntitle=nothing\n"));

    LogCapture log;
    const std::vector<std::string> paths = {
        File("truncated.mp4"),
        File("empty.mp4"),
        File("noise.mp4"),
        File("list.mp4"),
        File("list.m3u8"),
        File("tags.mkv"),
        "concat:" + clip + "|" + clip + ".mp4",
        File("missing.mp4"),
    };
    for (const std::string& path : paths) {
        // Clears the lines of the previous path, whose warning would otherwise satisfy the check
        // for this one.
        log.Reset();
        EXPECT_EQ(nullptr, Create(path)) << path;
        EXPECT_TRUE(log.Has(LOG_WARN, "media file refused")) << path;
    }
}

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string, not
// an error.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What ffmpeg decodes of a file, by ffprobe: frames of audio and video streams (cover art left out)
// and whether it holds a text subtitle stream the program reads.
struct Decodable {
    int frames = 0;
    bool text = false;
};
// Each output line describes one stream as key=value fields. Counting frames makes ffprobe decode
// the whole file, so the number tells what really decodes and not what the header claims. If
// ffprobe fails, the text is empty and the result is no frames and no subtitles.
Decodable ProbeDecodes(const std::string& path) {
    Decodable d;
    const auto out = fwtest::RunCapture({"ffprobe", "-v", "quiet", "-count_frames", "-show_entries",
                                         "stream=codec_type,codec_name,nb_read_frames:stream_disposition=attached_pic",
                                         "-of", "compact=p=0:nk=0", path});
    std::istringstream lines(out.value_or(""));
    for (std::string line; std::getline(lines, line);) {
        const bool media = line.find("codec_type=video") != std::string::npos ||
                           line.find("codec_type=audio") != std::string::npos;
        const size_t at = line.find("nb_read_frames=");
        if (media && line.find("attached_pic=1") == std::string::npos && at != std::string::npos) {
            // "nb_read_frames=" is 15 characters long, so atoi starts at the number:
            // "nb_read_frames=50" adds 50. For "N/A" it gives 0.
            d.frames += std::atoi(line.c_str() + at + 15);
        }
        // The key is part of the search text, so "codec_name=mov_text" does not match
        // "codec_name=text".
        for (const char* codec : {"codec_name=subrip", "codec_name=ass", "codec_name=text"}) {
            d.text = d.text || line.find(codec) != std::string::npos;
        }
    }
    return d;
}

// The end of a stream's last packet, in seconds, as ffprobe lists them.
double ProbeLastPacketEnd(const std::string& path) {
    const auto out = fwtest::RunCapture({"ffprobe", "-v", "quiet", "-select_streams", "a:0", "-show_entries",
                                         "packet=pts_time,duration_time", "-of", "csv=p=0", path});
    // Stays -1 if no packet could be read; the caller's check for more than one second catches
    // that.
    double end = -1.0;
    std::istringstream lines(out.value_or(""));
    for (std::string line; std::getline(lines, line);) {
        double pts = 0.0;
        double duration = 0.0;
        // Lines in which either field is not a number, such as "N/A", are skipped.
        if (std::sscanf(line.c_str(), "%lf,%lf", &pts, &duration) == 2) {
            // Keeps the largest end, so the order of the packets does not matter.
            end = std::max(end, pts + duration);
        }
    }
    return end;
}

// Overwrites every byte of each IVF frame's payload with noise (the frame headers stay).
std::string NoiseIvfFrames(std::string bytes) {
    // The fixed seed writes the same noise on each run, so the result of the test can be repeated.
    std::mt19937 random(7);
    // An IVF file has a 32-byte header, then for each frame a 12-byte header that starts with the
    // payload size. A first frame of 100 bytes fills offsets 44 to 143, and the next header is at
    // 144.
    for (size_t at = 32; at + 12 <= bytes.size();) {
        uint32_t size = 0;
        // The size is stored in little-endian order and copied as it is, so this expects a
        // little-endian machine.
        std::memcpy(&size, bytes.data() + at, 4);
        // The second bound stops at the end of the data if the last frame claims more bytes than
        // are left.
        for (size_t i = at + 12; i < at + 12 + size && i < bytes.size(); ++i) {
            bytes[i] = static_cast<char>(random() & 0xff);
        }
        at += 12 + size;
    }
    return bytes;
}

// Shapes of files other programs leave behind: the factory keeps a file exactly when ffmpeg decodes
// something of it the program can use, and says why it refuses the others.
TEST_F(MediaFactoryTest, FilesInWhichNothingDecodesAreRefusedWithAReason) {
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=160x90", "-frames:v", "1", File("whole.jpg")}));
    const std::string jpeg = ReadBytes(File("whole.jpg"));
    ASSERT_TRUE(fwtest::WriteText(File("header-only.jpg"), jpeg.substr(0, 150)));
    // Half a JPEG still decodes in part and is kept, while the first 150 bytes above yield no
    // picture at all.
    ASSERT_TRUE(fwtest::WriteText(File("half.jpg"), jpeg.substr(0, jpeg.size() / 2)));

    // An audiobook-like file whose index is whole but whose sound was cut away.
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "sine=duration=5", "-c:a", "aac", "-movflags", "+faststart",
                                   File("book.m4a")}));
    const std::string book = ReadBytes(File("book.m4a"));
    const size_t mdat = book.find("mdat");
    ASSERT_NE(std::string::npos, mdat);
    // With faststart the index comes before the sound, so cutting the tail leaves it whole. The 4
    // steps over the word "mdat", and 16 bytes of sound data remain.
    ASSERT_TRUE(fwtest::WriteText(File("cut.m4a"), book.substr(0, mdat + 4 + 16)));
    // A clip cut early, its index at the front: the first frames still decode.
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=160x90:d=4", "-c:v", "libx264", "-g", "25",
                                   "-movflags", "+faststart", File("front.mp4")}));
    const std::string front = ReadBytes(File("front.mp4"));
    // The same layout makes an eighth of the clip usable: the index is complete, and the stream
    // opens with a key frame.
    ASSERT_TRUE(fwtest::WriteText(File("front-cut.mp4"), front.substr(0, front.size() / 8)));

    ASSERT_TRUE(fwtest::RunFfmpeg(
        {"-f", "lavfi", "-i", "testsrc2=s=160x90:d=2", "-c:v", "libvpx-vp9", "-b:v", "200k", File("good.ivf")}));
    ASSERT_TRUE(fwtest::WriteText(File("noise.ivf"), NoiseIvfFrames(ReadBytes(File("good.ivf")))));

    // Sound in a codec no decoder here knows (a WAVE format tag of nobody's).
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "sine=duration=2", "-c:a", "pcm_s16le", File("pcm.wav")}));
    std::string wav = ReadBytes(File("pcm.wav"));
    const size_t fmt = wav.find("fmt ");
    ASSERT_NE(std::string::npos, fmt);
    // After "fmt " come four bytes of chunk size, so the two-byte format tag is at offset 8. It
    // becomes 0x2222, while the samples stay plain PCM.
    wav[fmt + 8] = '\x22';
    wav[fmt + 9] = '\x22';
    ASSERT_TRUE(fwtest::WriteText(File("unknown.wav"), wav));

    // The same cue in three subtitle codecs, so the codec alone decides that only subrip.mkv is
    // kept.
    ASSERT_TRUE(fwtest::RunFfmpeg({"-i", File("words.srt"), "-c:s", "webvtt", File("webvtt.mkv")}));
    ASSERT_TRUE(fwtest::RunFfmpeg({"-i", File("words.srt"), "-c:s", "mov_text", File("timed-text.mp4")}));
    ASSERT_TRUE(fwtest::RunFfmpeg({"-i", File("words.srt"), "-c:s", "srt", File("subrip.mkv")}));

    // A valid PNG of 16384 x 16384 pixels (one bit a pixel), more than the decoders take.
    ASSERT_TRUE(fwtest::RunTool(
        {"python3", "-c",
         "import struct,sys,zlib\n"
         "def chunk(t,d): return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d)&0xffffffff)\n"
         "raw=(b'\\0'*2049)*16384\n"
         "open(sys.argv[1],'wb').write(b'\\x89PNG\\r\\n\\x1a\\n'+chunk(b'IHDR',struct.pack('>IIBBBBB',16384,16384,1,0,0,0,0))"
         "+chunk(b'IDAT',zlib.compress(raw,9))+chunk(b'IEND',b''))\n",
         File("huge.png")}));

    struct Case {
        const char* file;
        bool kept;
        const char* reason;  // part of the refusal's reason
    };
    const Case cases[] = {
        {"header-only.jpg", false, "no stream this program can play"},
        {"huge.png", false, "its picture is 16384 x 16384 pixels, larger than this program can use"},
        {"half.jpg", true, ""},
        {"cut.m4a", false, "nothing in it can be decoded: audio aac"},
        {"front-cut.mp4", true, ""},
        {"noise.ivf", false, "nothing in it can be decoded: video vp9"},
        {"good.ivf", true, ""},
        {"unknown.wav", false, "(no decoder)"},
        {"webvtt.mkv", false, "no stream this program can play: subtitle webvtt"},
        {"timed-text.mp4", false, "no stream this program can play: subtitle mov_text"},
        {"subrip.mkv", true, ""},
        {"tone.wav", true, ""},
        {"song.mp3", true, ""},
        {"photo.png", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Decodable reference = ProbeDecodes(File(c.file));
        // Checks the table itself against ffprobe before the factory is tried. subrip.mkv has no
        // frames and passes through its text stream alone.
        EXPECT_EQ(c.kept, reference.frames > 0 || reference.text);
        LogCapture log;
        auto resource = Create(File(c.file));
        // Read directly after Create, as it describes the latest attempt. half.jpg follows two
        // refused files in the table, so a reason left over from them would show up here.
        const std::string reason = TakeMediaRefusalReason();
        EXPECT_EQ(c.kept, resource != nullptr);
        if (c.kept) {
            EXPECT_EQ("", reason);
            continue;
        }
        EXPECT_NE(std::string::npos, reason.find(c.reason)) << reason;
        // The log line must carry the same reason, word for word, that the caller gets.
        EXPECT_TRUE(log.Has(LOG_WARN, "media file refused, " + reason)) << reason;
    }
}

// An H.264 transport stream as cameras and broadcast recorders write it, without access unit
// delimiters: each PES payload's leading delimiter is turned into stuffing of its PES header.
std::string WithoutAccessUnitDelimiters(std::string ts) {
    // The length is given explicitly because the bytes start with zeros, which would otherwise end
    // the string at once. They are a start code followed by a delimiter unit.
    const std::string aud("\x00\x00\x00\x01\x09\xf0", 6);
    // Transport packets are 188 bytes long; an incomplete one at the end is left alone.
    for (size_t at = 0; at + 188 <= ts.size(); at += 188) {
        auto byte = [&](size_t i) { return static_cast<uint8_t>(ts[at + i]); };
        const bool start = (byte(1) & 0x40) != 0;
        const int control = (byte(3) >> 4) & 3;
        // The payload follows the 4-byte packet header and, if bit 2 of control is set, an
        // adaptation field with its length byte. With control 3 and a length of 7 it starts at 4 +
        // 1 + 7 = 12.
        size_t i = 4 + ((control & 2) != 0 ? 1 + byte(4) : 0);
        // Passes over packets that do not start a PES unit, have no payload, have no room for the
        // nine fixed header bytes, or belong to a stream other than video 0xE0. The size check
        // comes before the compare and the later byte reads.
        if (!start || (control & 1) == 0 || i + 9 > 188 || ts.compare(at + i, 4, std::string("\x00\x00\x01\xe0", 4)) != 0) {
            continue;
        }
        // Byte 8 of the PES header gives the length of its optional part. With i = 12 and a length
        // of 10, the video data starts at 12 + 9 + 10 = 31.
        const size_t payload = i + 9 + byte(i + 8);
        if (payload + 6 <= 188 && ts.compare(at + payload, 6, aud) == 0) {
            // Making the header six bytes longer takes the delimiter into it, where 0xff is valid
            // stuffing. The packet keeps its size, so nothing after it moves and no other length
            // has to change.
            ts[at + i + 8] = static_cast<char>(byte(i + 8) + 6);
            ts.replace(at + payload, 6, std::string(6, '\xff'));
        }
    }
    return ts;
}

// Each byte goes through uint8_t first, because a signed char of 0xff would otherwise spread ones
// over the upper bits. The caller must make sure that four bytes are there.
uint32_t Big32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24 | static_cast<uint8_t>(b[at + 1]) << 16 |
           static_cast<uint8_t>(b[at + 2]) << 8 | static_cast<uint8_t>(b[at + 3]);
}
// Writes the highest byte first: 0x01020304 is stored as 01 02 03 04.
void PutBig32(std::string& b, size_t at, uint32_t value) {
    for (int k = 0; k < 4; ++k) {
        b[at + k] = static_cast<char>(value >> (24 - 8 * k));
    }
}

// An audio book whose chapter track (the second track) claims `seconds`: its sample table's last
// entry, its media and track headers and the movie header say so; the sound stays as it was.
std::string WithLongChapterTrack(std::string mp4, uint32_t seconds) {
    size_t trak = 0;
    int seen = 0;
    // Finds the second track box. A box starts four bytes before its type word, at its size field,
    // hence the - 4 here and below. The file must have two tracks: with fewer, trak stays 0 and
    // the searches below would land in the first one.
    for (size_t at = mp4.find("trak"); at != std::string::npos; at = mp4.find("trak", at + 4)) {
        if (++seen == 2) {
            trak = at - 4;
        }
    }
    const size_t mvhd = mp4.find("mvhd") - 4;
    const uint32_t movieScale = Big32(mp4, mvhd + 20);
    // These offsets fit the version 0 headers with 32-bit times: scale at 20, duration at 24. The
    // product has to fit in 32 bits: 47 hours are 169200 s, which at a scale of 1000 makes
    // 169200000.
    PutBig32(mp4, mvhd + 24, seconds * movieScale);
    const size_t tkhd = mp4.find("tkhd", trak) - 4;
    // The track header counts in the movie's time scale, whereas the media header below uses the
    // track's own.
    PutBig32(mp4, tkhd + 28, seconds * movieScale);
    const size_t mdhd = mp4.find("mdhd", trak) - 4;
    const uint32_t scale = Big32(mp4, mdhd + 20);
    PutBig32(mp4, mdhd + 24, seconds * scale);
    const size_t stts = mp4.find("stts", trak) - 4;
    const uint32_t entries = Big32(mp4, stts + 12);
    uint64_t before = 0;
    // Adds up sample count times sample length for all entries but the last. Entries are 8 bytes
    // each and start at offset 16. Writing e + 1 < entries avoids the wrap that entries - 1 would
    // have at zero.
    for (uint32_t e = 0; e + 1 < entries; ++e) {
        before += uint64_t{Big32(mp4, stts + 16 + 8 * e)} * Big32(mp4, stts + 20 + 8 * e);
    }
    // The last entry takes up the remainder: at a scale of 1000, with 1000 units before it, it
    // gets 169200000 - 1000 = 169199000. The total is exact when that entry stands for one sample.
    PutBig32(mp4, stts + 16 + 8 * (entries - 1) + 4, static_cast<uint32_t>(uint64_t{seconds} * scale - before));
    return mp4;
}

// The length ffprobe gives the first stream.
double ProbeStreamDuration(const std::string& path) {
    const auto out = fwtest::RunCapture(
        {"ffprobe", "-v", "quiet", "-show_entries", "stream=duration", "-of", "csv=p=0", path});
    // ffprobe prints one line per stream and atof stops at the end of the first number, so the
    // first stream counts. A failed run gives -1, and "N/A" gives 0.
    return std::atof(out.value_or("-1").c_str());
}

// Files that other programs write and ffmpeg decodes are kept, with the length of what they hold: a
// short transport stream (its decoding times begin before its first picture), Musepack, an audio
// book whose chapter track claims 47 hours.
TEST_F(MediaFactoryTest, ShapesOtherProgramsWriteThatFfmpegDecodesAreKept) {
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x240:r=30:d=0.1", "-c:v", "libx264", "-f",
                                   "mpegts", File("with-aud.ts")}));
    ASSERT_TRUE(fwtest::WriteText(File("no-aud.ts"), WithoutAccessUnitDelimiters(ReadBytes(File("with-aud.ts")))));
    // Makes sure that the delimiters are really gone; otherwise the case would quietly test an
    // ordinary stream.
    ASSERT_EQ(std::string::npos, ReadBytes(File("no-aud.ts")).find(std::string("\x00\x00\x01\x09", 4)));

    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "sine=duration=2", "-c:a", "pcm_s16le", File("for-mpc.wav")}));
    ASSERT_TRUE(fwtest::RunTool({"mpcenc", "--silent", "--overwrite", File("for-mpc.wav"), File("song.mpc")}));

    ASSERT_TRUE(fwtest::WriteText(File("chapters.txt"), ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\n"
                                                        "END=1000\ntitle=One\n[CHAPTER]\nTIMEBASE=1/1000\n"
                                                        "START=1000\nEND=3000\ntitle=Two\n"));
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "sine=duration=3", "-i", File("chapters.txt"), "-map_metadata",
                                   "1", "-map_chapters", "1", "-c:a", "aac", "-f", "ipod", File("book-whole.m4b")}));
    // The claim of 169200 s stands against 3 s of sound. The resource has to report the length of
    // the sound.
    ASSERT_TRUE(fwtest::WriteText(File("book.m4b"), WithLongChapterTrack(ReadBytes(File("book-whole.m4b")), 47 * 3600)));

    struct Case {
        const char* file;
        int type;  // the resource's media type: 1 video, 2 audio
    };
    const Case cases[] = {
        {"with-aud.ts", 0x1},
        {"no-aud.ts", 0x1},
        {"song.mpc", 0x2},
        {"book.m4b", 0x2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Decodable reference = ProbeDecodes(File(c.file));
        EXPECT_GT(reference.frames, 0) << "ffmpeg decodes it";
        auto resource = Create(File(c.file));
        EXPECT_NE(nullptr, resource) << TakeMediaRefusalReason();
        // Goes on with the next file, where an ASSERT would end the test and hide the remaining
        // cases.
        if (resource == nullptr) {
            continue;
        }
        // Only the expected bit is compared, so further bits, for instance from a chapter track,
        // do not fail the case.
        EXPECT_EQ(c.type, resource->GetMediaType() & c.type);
        EXPECT_NEAR(ProbeStreamDuration(File(c.file)), resource->GetDuration(), 0.05);
    }
}

// A FLAC whose STREAMINFO gives no total sample count (streamed encoders write none): the length
// comes from the stream's packets, whether the file is short or long.
TEST_F(MediaFactoryTest, FlacWithoutASampleCountTakesItsLengthFromTheStream) {
    for (const auto& [name, source] : {std::pair<std::string, std::string>{"short.flac", "sine=duration=3"},
                                       std::pair<std::string, std::string>{"long.flac", "anoisesrc=d=20:a=0.5"}}) {
        SCOPED_TRACE(name);
        const std::string whole = File("whole-" + name);
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", source, "-c:a", "flac", whole}));
        std::string bytes = ReadBytes(whole);
        ASSERT_EQ("fLaC", bytes.substr(0, 4));
        // STREAMINFO's 36-bit sample count: the low four bits of byte 21 and bytes 22 to 25.
        bytes[21] = static_cast<char>(bytes[21] & 0xf0);
        // Zero is how FLAC marks the count as unknown. The upper half of byte 21, kept above,
        // belongs to the sample size and must survive, or the sound would be read wrongly.
        for (size_t i = 22; i < 26; ++i) {
            bytes[i] = 0;
        }
        ASSERT_TRUE(fwtest::WriteText(File(name), bytes));
        // Measured on the patched file, whose header no longer gives a length, so the value comes
        // from the packets. The check that follows also rules out the -1 of a failed probe.
        const double expected = ProbeLastPacketEnd(File(name));
        ASSERT_GT(expected, 1.0);

        auto resource = Create(File(name));
        ASSERT_NE(nullptr, resource) << TakeMediaRefusalReason();
        EXPECT_EQ(0x2, resource->GetMediaType());
        EXPECT_NEAR(expected, resource->GetDuration(), 1e-3);
        ASSERT_NE(nullptr, resource->GetBastAudioTrack());
        // The track has to get the measured length as well, not just the resource that holds it.
        EXPECT_NEAR(expected, resource->GetBastAudioTrack()->GetDuration(), 1e-3);
        // The same file with its count reads the same length.
        auto counted = Create(whole);
        ASSERT_NE(nullptr, counted);
        EXPECT_NEAR(counted->GetDuration(), resource->GetDuration(), 1e-3);
    }
}

}  // namespace
