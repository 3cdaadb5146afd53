/*
 * Checks two linked things: how a track cuts its pieces into a clipboard, and how a sequence
 * builds its own copy, region, volumes and cache folder on top of its tracks. Most tests fill
 * tracks with pieces of known length at 44.1 kHz, copy a range in seconds and compare exact sample
 * counts, so seconds-to-samples conversion is under test throughout. Refused calls are followed by
 * checks that the earlier clipboard, marks and region still stand. The last test runs a writer
 * thread against a reader, which holds only if piece lists and regions change as whole values.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

#include "StoreSupport.h"
#include "audioeditor/WavSequence.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"

namespace fs = std::filesystem;
using namespace storetest;

namespace {

struct Range {
    int64_t fileOffset;
    int64_t length;
};

// Reduces a track's clipboard to file ranges. Each piece must carry position 0, since a clipboard
// piece has no place on a track yet. The check is an EXPECT, so a wrong position is reported and
// the ranges are still compared.
std::vector<Range> clipboardOf(const WavTrack& track) {
    std::vector<Range> ranges;
    for (const WavClipPtr& clip : track.getClipboard()) {
        EXPECT_EQ(0, clip->position);
        ranges.push_back({clip->fileOffset, clip->length});
    }
    return ranges;
}

TEST(WavTrack, CopyCutsPiecesAtTheRangeEdges) {
    struct Case {
        std::vector<int64_t> lengths;
        double startSec;
        double endSec;
        std::vector<Range> expected;
    };
    // Duration of one sample, so a case can name exact sample numbers. 150 * s times 44100 may
    // land a hair off 150, so the expected offsets hold only if the conversion loses no sample to
    // rounding.
    const double s = 1.0 / 44100.0;
    // Second case traced: track sample 150 is sample 50 of the second piece, giving file offset
    // 1000 + 50 and the 150 samples left in it; samples 300..449 are then the first 150 of the
    // third piece. In the last case the track ends at sample 300, so only 50 samples follow sample
    // 250.
    const std::vector<Case> cases = {
        // One long piece: 1.0 s .. 2.5 s.
        {{441000}, 1.0, 2.5, {{44100, 66150}}},
        // Samples 150..449 over pieces of 100, 200, 300 (file offsets 0, 1000, 2000).
        {{100, 200, 300}, 150 * s, 450 * s, {{1050, 150}, {2000, 150}}},
        // A range holding a whole piece and cutting into both neighbours.
        {{100, 200, 300}, 50 * s, 350 * s, {{50, 50}, {1000, 200}, {2000, 50}}},
        // Running past the end: a shorter clipboard.
        {{100, 200}, 250 * s, 1.0, {{1150, 50}}},
    };
    for (const Case& c : cases) {
        WavTrack track;
        fillTrack(track, c.lengths);
        ASSERT_TRUE(track.copy(c.startSec, c.endSec));
        const std::vector<Range> got = clipboardOf(track);
        // The sizes must match before the loop below indexes both lists.
        ASSERT_EQ(c.expected.size(), got.size()) << c.startSec;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(c.expected[i].fileOffset, got[i].fileOffset) << c.startSec << " piece " << i;
            EXPECT_EQ(c.expected[i].length, got[i].length) << c.startSec << " piece " << i;
        }
    }
}

TEST(WavTrack, EmptyOrLateRangesFailAndKeepTheClipboard) {
    LogCapture log;
    WavTrack track;
    fillTrack(track, {44100});
    // Half a second is 22050 samples, the clipboard length that must survive each refusal below.
    ASSERT_TRUE(track.copy(0.0, 0.5));
    // In order: an empty range, one of 0.04 of a sample that comes to nothing in whole samples, a
    // reversed one, and one starting after the 1.0 s end.
    for (const auto& [start, end] :
         std::vector<std::pair<double, double>>{{0.2, 0.2}, {0.2, 0.2 + 1e-6}, {0.6, 0.5}, {1.5, 2.0}}) {
        EXPECT_FALSE(track.copy(start, end)) << start << "-" << end;
        EXPECT_EQ(22050, track.getClipboardLength());
    }
    EXPECT_TRUE(log.Has(LOG_WARN, "audio-log:copy error!"));
}

TEST(WavSequence, CopyChecksTheWholeSequenceFirstAndClonesMarks) {
    LogCapture log;
    // Declared outside the inner block so that its counters can still be read once the marks and
    // the sequence are destroyed.
    MarkBook book;
    {
        WavSequence sequence;
        fillTrack(*sequence.addTrack(), {44100});
        fillTrack(*sequence.addTrack(), {22050});
        sequence.setChannels(2);
        // The longest track decides: 44100 samples are 1.0 s, although the second track ends at
        // 0.5 s.
        EXPECT_DOUBLE_EQ(1.0, sequence.getDuration());
        EXPECT_FALSE(sequence.hasClipboard());

        TestMark a(book, 0.1);
        TestMark b(book, 0.2);
        TestMark c(book, 0.3);
        ASSERT_TRUE(sequence.copy({&a, &b}, 0.0, 0.4));
        // Three originals plus two clones.
        EXPECT_EQ(5, book.alive.load());
        ASSERT_TRUE(sequence.copy({&a, &b, &c}, 0.25, 0.75));
        EXPECT_EQ(6, book.alive.load());  // the two earlier clones are gone
        EXPECT_EQ(3u, sequence.getClipboardMarkCount());
        // The clones on the clipboard are not counted as members of a mark collection.
        EXPECT_EQ(0, book.inCollection.load());
        EXPECT_DOUBLE_EQ(0.25, sequence.getClipboardStart());
        EXPECT_EQ(std::make_pair(0.25, 0.75), sequence.getRegion());
        // 0.25 s to 0.75 s is 22050 samples here, while the second track has only 0.25 s left
        // after the start, which is 11025.
        EXPECT_EQ(22050, sequence.getTrack(0)->getClipboardLength());
        EXPECT_EQ(11025, sequence.getTrack(1)->getClipboardLength());  // ends early

        // Starting after the end: refused before any track is touched.
        EXPECT_FALSE(sequence.copy({&a}, 1.5, 2.0));
        EXPECT_FALSE(sequence.copy({&a}, 0.5, 0.4));
        EXPECT_EQ(22050, sequence.getTrack(0)->getClipboardLength());
        EXPECT_EQ(3u, sequence.getClipboardMarkCount());
        EXPECT_EQ(std::make_pair(0.25, 0.75), sequence.getRegion());
        // The second track is shorter: it refuses a start past its end, the first already copied.
        EXPECT_FALSE(sequence.copy({&a}, 0.6, 0.9));
        EXPECT_TRUE(log.Has(LOG_WARN, "WavSequence copy fail"));
        // A copy that fails on a later track leaves the marks of the last successful copy in
        // place.
        EXPECT_EQ(3u, sequence.getClipboardMarkCount());
    }
    // The originals are destroyed before the sequence, as they were declared after it, so the
    // clipboard needs clones of its own, which go with the sequence.
    EXPECT_EQ(0, book.alive.load());
}

TEST(WavSequence, VolumesInDecibelsAndBadIndexes) {
    WavSequence sequence;
    fillTrack(*sequence.addTrack(), {100});
    fillTrack(*sequence.addTrack(), {100});
    // Two tracks make 2 the first bad index. Both volume getters answer -1 for it, and the setters
    // refuse.
    EXPECT_FLOAT_EQ(-1.0f, sequence.getTrackVolume(2));
    EXPECT_FLOAT_EQ(-1.0f, sequence.getTrackVolumeDb(2));
    EXPECT_FALSE(sequence.setTrackVolume(2, 1.0f));
    EXPECT_FALSE(sequence.setTrackVolumeDb(2, 1.0f));
    EXPECT_FALSE(sequence.isTrackEnabled(2));
    EXPECT_FALSE(sequence.setTrackEnabled(2, true));
    EXPECT_EQ("", sequence.getChannelName(2));

    struct Case {
        float db;
        float linear;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The gain is 10^(dB / 20): 6 dB gives 1.995 and -20 dB gives 0.1. NaN and both infinities
    // become silence, plus infinity included. Keep a zero-volume case last, because the check
    // after the loop reads what it left behind.
    for (const Case& c : {Case{6.0f, 1.9952623f}, Case{0.0f, 1.0f}, Case{-20.0f, 0.1f}, Case{nan, 0.0f},
                          Case{inf, 0.0f}, Case{-inf, 0.0f}}) {
        ASSERT_TRUE(sequence.setTrackVolumeDb(1, c.db));
        EXPECT_NEAR(c.linear, sequence.getTrackVolume(1), 1e-5) << c.db;
    }
    EXPECT_EQ(-inf, sequence.getTrackVolumeDb(1));  // volume 0
    ASSERT_TRUE(sequence.setTrackVolume(0, 0.5f));
    // 20 * log10(0.5) = -6.0206.
    EXPECT_NEAR(-6.0206, sequence.getTrackVolumeDb(0), 1e-3);
    ASSERT_TRUE(sequence.setTrackEnabled(0, false));
    EXPECT_FALSE(sequence.isTrackEnabled(0));
    EXPECT_TRUE(sequence.isTrackEnabled(1));
    sequence.getTrack(1)->channelName = "FR";
    EXPECT_EQ("FR", sequence.getChannelName(1));
}

TEST(WavSequence, PrivateCacheFolderGoesWithTheSequenceAndNothingElse) {
    ScratchDir scratch;
    LogCapture log;
    std::ofstream(scratch / "beside.txt") << "keep";
    std::string folder;
    std::string wav;
    {
        WavSequence sequence;
        EXPECT_EQ("", sequence.getTempFolder());
        // The list holds pointers and not strings because getenv may return null, which a
        // std::string cannot be built from.
        for (const char* refused : std::vector<const char*>{"", "/", "./", ".", getenv("HOME")}) {
            if (refused != nullptr) {
                EXPECT_FALSE(sequence.setTempFolder(refused)) << refused;
            }
        }
        EXPECT_EQ("", sequence.getTempFolder());
        ASSERT_TRUE(sequence.setTempFolder(scratch.path()));
        folder = sequence.getTempFolder();
        // The sequence makes a folder of its own below the given one. Only that inner folder is
        // removed later, which is why beside.txt must survive.
        EXPECT_EQ(scratch.path(), fs::path(folder).parent_path().string());
        struct stat info {};
        ASSERT_EQ(0, stat(folder.c_str(), &info));
        EXPECT_EQ(0700u, info.st_mode & 0777u);
        // A nested file the sequence knows nothing about: the folder can only go if it is removed
        // with its contents.
        fs::create_directories(folder + "/sub");
        std::ofstream(folder + "/sub/stray") << "x";
        // A real piece over a cache file in the folder, released with the sequence.
        auto files = writeCacheFile(folder, std::vector<float>(64, 0.25f));
        // Read before the next line moves the pointer away.
        wav = files->getWavPath();
        sequence.addTrack()->appendClip(piece(0, 64, 0, std::move(files)));
    }
    EXPECT_FALSE(fs::exists(wav));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(scratch / "beside.txt"));
}

TEST(WavSequence, ListsSwappedOnOneThreadWhileAnotherReads) {
    WavSequence sequence;
    WavTrack* track = sequence.addTrack();
    fillTrack(*track, {1000, 1000});
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int round = 0; round < 2000; ++round) {
            WavClipList list;
            // One to five adjoining pieces of 1000 samples, so the total length of each list is a
            // multiple of 1000. The reader relies on that to recognise a half-changed list.
            const int64_t count = 1 + round % 5;
            for (int64_t i = 0; i < count; ++i) {
                list.push_back(piece(i * 1000, 1000, 0, nullptr));
            }
            track->setClips(std::move(list));
            sequence.setRegion(round, round + 1);
        }
        stop = true;
    });
    int64_t copies = 0;
    while (!stop.load()) {
        const WavClipList snapshot = track->getClips();
        // Every snapshot is one whole list: contiguous from 0.
        int64_t expected = 0;
        for (const WavClipPtr& clip : snapshot) {
            ASSERT_EQ(expected, clip->position);
            expected += clip->length;
        }
        EXPECT_EQ(0, sequence.getMaxTrackLength() % 1000);
        // 0.01 s is 441 samples, which fits even the shortest list of 1000, so a copy has data
        // whichever list it meets.
        if (sequence.copy({}, 0.0, 0.01)) {
            ++copies;
        }
        // The writer sets regions 1.0 long and copy() sets (0, 0.01). A start from one and an end
        // from the other would almost always give a different difference.
        const auto [start, end] = sequence.getRegion();
        EXPECT_TRUE(end - start == 1.0 || end - start == 0.01);
    }
    writer.join();
    EXPECT_GT(copies, 0);
}

}  // namespace
