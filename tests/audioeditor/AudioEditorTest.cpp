// The audio editor facade over the real store, loader, commands, renderer (through the output's
// silent sink) and exporter, with clips of real probed media.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "AudioEffect.h"
#include "EditSupport.h"
#include "EditorSupport.h"
#include "audioeditor/AudioEqualizer.h"
#include "audioeditor/WavSequence.h"
#include "model/MediaFileBlock.h"
#include "resource/MediaFileResource.h"
#include "support/MediaFixtures.h"
#include "support/SpawnCapture.h"

namespace fs = std::filesystem;
using namespace editortest;
using namespace std::chrono_literals;

namespace {

// Leaves the audio as it is; `delay` per block makes a job long enough to act on while it runs.
class AudioEditorPassEffect : public AudioEffect {
public:
    explicit AudioEditorPassEffect(std::chrono::microseconds delay = 0us) : delay_(delay) {}
    // Keeps the format it is handed, so tests can check that the editor passes channels and rate
    // to an effect before using it.
    bool setAudioParameters(std::uint8_t c, std::uint32_t rate) override {
        channels = c;
        sampleRate = static_cast<int>(rate);
        return true;
    }
    // The delay counts per call, so a long range adds up to a long job; the default of zero adds
    // no wait.
    void filter(AudioSampleBuffer& /*buffer*/) override { std::this_thread::sleep_for(delay_); }
    void flush(AudioSampleBuffer& /*buffer*/) override {}
    AudioEffectProperties* getAudioEffectProperties() override { return nullptr; }
    void updateAudioEffectProperties(AudioEffectProperties* /*properties*/) override {}

private:
    std::chrono::microseconds delay_;
};

// The generated clips are shared by the whole suite, as making them is costly. A test that deletes
// or overwrites a file therefore works on one of its own, not on the three made here.
class AudioEditorTest : public ::testing::Test {
protected:
    // Chosen before the test body creates an editor, so that no sound server is needed; an
    // existing value is replaced.
    AudioEditorTest() { setenv("FW_AUDIO_OUTPUT", "null", 1); }

    // The folder has to exist before the first Media call, which reads it through the static
    // pointer. Unlike channels in the clips make a swapped or doubled channel show up in
    // comparisons.
    static void SetUpTestSuite() {
        media_ = new fwtest::TempFolder();
        // 10 s of 44.1 kHz stereo float: 440 Hz at 0.5 left, 660 Hz at 0.25 right.
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i",
                                       "aevalsrc=0.5*sin(2*PI*440*t)|0.25*sin(2*PI*660*t):s=44100:d=10", "-c:a",
                                       "pcm_f32le", Media("sine.wav")}));
        // 2 s of a 1 Hz swell: columns of the samples and of the thumb files differ at every width.
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*t)|0.5*cos(2*PI*t):s=44100:d=2",
                                       "-c:a", "pcm_f32le", Media("slow.wav")}));
        // 6 s whose column extremes change from column to column at every zoom: swelling noise left,
        // a beating tone right.
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i",
                                       "aevalsrc=sin(2*PI*3*t)*(2*random(0)-1)|0.3*sin(2*PI*440*t)*sin(2*PI*t):s=44100:d=6",
                                       "-c:a", "pcm_f32le", Media("restless.wav")}));
    }
    static void TearDownTestSuite() {
        delete media_;
        media_ = nullptr;
    }
    static std::string Media(const std::string& name) { return media_->File(name); }

    static fwtest::TempFolder* media_;
};

fwtest::TempFolder* AudioEditorTest::media_ = nullptr;

// Before a load the getters answer with fixed values: no channels, 44100 Hz, an empty name, and -1
// as the volume of a track that does not exist. Playback calls are ignored without a report.
TEST_F(AudioEditorTest, FreshEditorAnswersForAnEmptyStoreAndIgnoresPlayback) {
    ScratchDir dir;
    Recorder recorder;
    AudioEditor editor;
    editor.updateTempFolderPath(dir.path());
    recorder.attach(editor);
    EXPECT_EQ(0, editor.getChannels());
    EXPECT_EQ(44100, editor.getSampleRate());
    EXPECT_EQ(0.0, editor.getDuration());
    EXPECT_EQ("", editor.getChannelName(0));
    EXPECT_EQ(-1.0f, editor.getTrackVolume(0));
    EXPECT_FALSE(editor.isTrackEnabled(0));

    editor.startPlay(0, 0.0, 5.0);
    editor.seekPlayerTo(2.0);
    editor.nextSecond();
    // Longer than one 100 ms step of the silent sink, so a playback wrongly started would have had
    // time to report.
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(0.0, editor.getPlayPosition());
    EXPECT_TRUE(recorder.events.empty());
    // Clearing the preview succeeds even though there is no audio and no preview to clear.
    EXPECT_TRUE(editor.effectPreview(nullptr));
    // Undo and redo with empty stacks report nothing.
    editor.undo();
    editor.redo();
    EXPECT_TRUE(recorder.events.empty());
}

// Each case passes probing and fails at the load itself. One false result, the matching reason and
// a duration of 0 are expected, so a caller can rely on a single report per load.
TEST_F(AudioEditorTest, EveryRefusedOrFailedLoadEndsWithOneFailureAndItsReason) {
    ASSERT_TRUE(fwtest::MakeVideoOnly(Media("silent.mp4"), 1.0));
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1", "-ac",
                                   "2", Media("gone.wav")}));
    // Ten expressions joined by bars give ten channels, with tones from 200 to 650 Hz in steps of
    // 50.
    std::string ten = "0.1*sin(2*PI*200*t)";
    for (int i = 1; i < 10; ++i) {
        ten += "|0.1*sin(2*PI*" + std::to_string(200 + 50 * i) + "*t)";
    }
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "aevalsrc=" + ten + ":s=44100:d=1", "-c:a", "pcm_s16le",
                                   Media("ten.wav")}));
    struct Case {
        std::string file;
        bool remove;  // the file is deleted after it was probed
        AudioLoadFailure reason;
    };
    for (const Case& c : {Case{"silent.mp4", false, AudioLoadFailure::NoAudioStream},
                          Case{"gone.wav", true, AudioLoadFailure::MissingFile},
                          Case{"ten.wav", false, AudioLoadFailure::TooManyChannels}}) {
        SCOPED_TRACE(c.file);
        // Probed while the file still exists. The block works on the plain pointer, so the
        // resource is declared before it and outlives it.
        std::unique_ptr<MediaFileResource> resource(MediaFileResourceFactory(nullptr, Media(c.file).c_str(), nullptr));
        ASSERT_NE(nullptr, resource);
        MediaFileBlock block(resource.get());
        block.InitAttribute();
        // Removal has to come after the probe; otherwise the resource could not be made and the
        // load would not be reached.
        if (c.remove) {
            std::filesystem::remove(Media(c.file));
        }
        ScratchDir dir;
        Recorder recorder;
        AudioEditor editor;
        editor.updateTempFolderPath(dir.path());
        recorder.attach(editor);
        editor.loadAudio(&block, 0.0, CutNone);
        ASSERT_TRUE(recorder.waitUntil([&] { return !recorder.loadResults.empty(); }));
        editor.cancelLoadAudio();  // joins a worker, so a second report would have arrived by now
        EXPECT_EQ(std::vector<bool>{false}, recorder.loadResults);
        EXPECT_EQ(c.reason, editor.getLoadFailure()) << AudioLoadFailureText(editor.getLoadFailure());
        EXPECT_EQ(0.0, editor.getDuration());
    }
}

// Marks are undoable without loaded audio, which keeps the list free of other reports. The order
// matters: an undo pushes onto the redo stack before it pops its own. The available and empty
// statuses tell of a stack changing between empty and filled, so the final removal, made while a
// step is already there, reports just its push.
TEST_F(AudioEditorTest, EveryUndoStatusReachesItsCallbackOnceInOrder) {
    std::vector<AudioMark*> owner;
    Recorder recorder;
    AudioEditor editor;
    // The recorder is declared before the editor and so outlives it, along with the callbacks that
    // point to it.
    recorder.attach(editor);
    auto* mark = new edittest::OwnedMark(owner, 1.0);
    ASSERT_TRUE(editor.insertCustomMarks({mark}));
    editor.undo();
    editor.redo();
    ASSERT_TRUE(editor.removeCustomMarks({mark}));
    const std::vector<int> expected = {
        CMS_UNDO_PUSHED, CMS_UNDO_AVAILABLE,                                    // insert
        CMS_REDO_PUSHED, CMS_UNDO_POPPED, CMS_UNDO_EMPTY, CMS_REDO_AVAILABLE,  // undo
        CMS_UNDO_PUSHED, CMS_REDO_POPPED, CMS_REDO_EMPTY, CMS_UNDO_AVAILABLE,  // redo
        CMS_UNDO_PUSHED,                                                        // remove
    };
    EXPECT_EQ(expected, recorder.statuses);
}

// Once the setter has returned, the old function must not be running or be called again, since its
// captures may be gone. The load itself goes on and still reports its result.
TEST_F(AudioEditorTest, ClearedCallbackIsNeverCalledWhileItsOperationRuns) {
    ScratchDir dir;
    Recorder recorder;
    std::atomic<int> calls{0};
    std::atomic<bool> cleared{false};
    std::atomic<int> afterClear{0};
    AudioEditor editor;
    editor.updateTempFolderPath(dir.path());
    recorder.attach(editor);
    cliptest::Clip clip(Media("sine.wav"), 0.0, 0.0);
    editor.setLoadAudioProgressCallback(
        [&](double, void*) {
            ++calls;
            if (cleared) {
                ++afterClear;
            }
        },
        nullptr);
    editor.loadAudio(clip.block.get(), 0.0, CutNone);
    // Waits for a first call, so the callback is cleared in the middle of a load and not before it
    // starts.
    while (calls == 0) {
        std::this_thread::sleep_for(1ms);
    }
    editor.setLoadAudioProgressCallback(nullptr, nullptr);
    // Set after the setter has returned: a call counted in afterClear is one that the setter let
    // through.
    cleared = true;
    ASSERT_TRUE(recorder.waitUntil([&] { return !recorder.loadResults.empty(); }));
    EXPECT_TRUE(recorder.loadResults.front());
    EXPECT_EQ(0, afterClear.load());
    EXPECT_TRUE(recorder.loadProgress.empty());  // the recorder's own progress function was replaced
}

// Follows a clip from load to exported file. The delete is undone before the fade, so the export
// must hold the full 10 s with nothing changed but the faded second. The reports of each step are
// checked on the way, with the recorder emptied in between.
TEST_F(AudioEditorTest, EditUndoFadeAndExportEndToEndMatchSox) {
    LoadedEditor e(Media("sine.wav"));
    ASSERT_TRUE(e.loaded);
    Recorder& r = e.recorder;
    EXPECT_TRUE(std::is_sorted(r.loadProgress.begin(), r.loadProgress.end()));
    ASSERT_FALSE(r.loadProgress.empty());
    // Progress must not run backwards and must get near 1, but the last value of a load need not
    // be exactly 1.
    EXPECT_GT(r.loadProgress.back(), 0.9);
    EXPECT_EQ(2, e.editor.getChannels());
    EXPECT_NEAR(10.0, e.editor.getDuration(), 1e-9);

    r.reset();
    ASSERT_TRUE(e.editor.deleteAudio(1.0, 2.0, {}, {}));
    // The new duration comes before the region, so a listener already knows the length when it is
    // given the selection.
    EXPECT_EQ((std::vector<std::string>{"duration", "region"}), r.milestones());
    ASSERT_EQ(1u, r.durations.size());
    EXPECT_NEAR(9.0, r.durations[0], 1e-9);
    // The deleted second no longer exists, so the region shrinks to the point 1.0; the undo below
    // brings back 1.0 to 2.0.
    EXPECT_EQ((std::pair<double, double>{1.0, 1.0}), r.regions.at(0));

    r.reset();
    e.editor.undo();
    EXPECT_EQ((std::vector<std::string>{"duration", "region"}), r.milestones());
    EXPECT_NEAR(10.0, r.durations.at(0), 1e-9);
    EXPECT_EQ((std::pair<double, double>{1.0, 2.0}), r.regions.at(0));

    r.reset();
    ASSERT_TRUE(e.editor.audioFadeIn(1.0, 2.0));
    ASSERT_TRUE(r.waitUntil([&] { return !r.effectResults.empty(); }));
    EXPECT_TRUE(r.effectResults.front());
    // A fade keeps the length, so no duration is reported; the region comes before the result.
    EXPECT_EQ((std::vector<std::string>{"region", "effectResult"}), r.milestones());
    EXPECT_EQ((std::pair<double, double>{1.0, 2.0}), r.regions.at(0));
    ASSERT_FALSE(r.effectProgress.empty());
    EXPECT_TRUE(std::is_sorted(r.effectProgress.begin(), r.effectProgress.end()));
    EXPECT_DOUBLE_EQ(1.0, r.effectProgress.back());
    EXPECT_EQ(0, r.fadeReports);

    // Zero means that the export was started; the outcome comes later through the result callback.
    ASSERT_EQ(0, e.editor.applyExport(e.dir.path(), false));
    ASSERT_TRUE(r.waitUntil([&] { return !r.exportResults.empty(); }));
    ASSERT_TRUE(r.exportResults[0].first);
    const std::string out = r.exportResults[0].second;
    EXPECT_EQ(e.dir / "sine-export-0.wav", out);
    const auto probe = fwtest::RunCapture({"ffprobe", "-v", "error", "-show_entries",
                                   "stream=codec_name,channels,sample_rate,duration_ts", "-of", "default=nw=1", out});
    ASSERT_TRUE(probe.has_value());
    // 441000 frames are 10 s at 44100 Hz, so the undone delete has left no trace in the length.
    EXPECT_EQ("codec_name=pcm_f32le\nsample_rate=44100\nchannels=2\nduration_ts=441000\n", *probe);

    // The reference: the first second, the second faded in by a quarter sine, the rest.
    const std::string src = Media("sine.wav");
    // The clip is cut at 1 s and 2 s so that the fade touches the middle part alone; joining the
    // parts again restores the positions.
    ASSERT_TRUE(fwtest::RunTool({"sox", "-V1", src, e.dir / "a.wav", "trim", "0", "1"}));
    ASSERT_TRUE(fwtest::RunTool({"sox", "-V1", src, e.dir / "b.wav", "trim", "1", "1", "fade", "q", "1"}));
    ASSERT_TRUE(fwtest::RunTool({"sox", "-V1", src, e.dir / "c.wav", "trim", "2"}));
    ASSERT_TRUE(fwtest::RunTool({"sox", "-V1", e.dir / "a.wav", e.dir / "b.wav", e.dir / "c.wav", "-t", "raw", "-e",
                         "floating-point", "-b", "32", e.dir / "ref.raw"}));
    const auto ours = readFloatWav(out);
    const auto reference = readRawFloats(e.dir / "ref.raw");
    // 441000 frames of two channels are 882000 interleaved values. The sizes must agree before the
    // loop uses one index for both.
    ASSERT_EQ(882000u, ours.size());
    ASSERT_EQ(ours.size(), reference.size());
    // Looks for the largest difference and reports it once, instead of up to 882000 separate
    // failures. The index is halved because two values make a frame.
    double worst = 0.0;
    size_t worstAt = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        const double d = std::fabs(static_cast<double>(ours[i]) - reference[i]);
        if (d > worst) {
            worst = d;
            worstAt = i;
        }
    }
    EXPECT_LE(worst, 1e-4) << "at frame " << worstAt / 2;
}

// The source depends on the whole number of samples per pixel. One second at 44 pixels gives 44100
// / 44 = 1002, so the samples are read; at 43 it gives 1025, just above 1024, and the thumb files
// are used.
TEST_F(AudioEditorTest, WaveThumbReadsSamplesUpTo1024PerPixelAndThumbsBeyond) {
    LoadedEditor e(Media("slow.wav"));
    ASSERT_TRUE(e.loaded);
    const WavTrack& track = *e.editor.getSequence()->getTrack(0);
    // Both sources are computed at both widths, so the editor's answer can be matched to one of
    // them and the other ruled out.
    std::vector<AudioThumbRecord> fromWav, fromThumbs44, fromThumbs43, fromWav43;
    getWavThumbFromWav(fromWav, WavThumb{}, track, {0, 44100, 44});
    getWavThumb(fromThumbs44, WavThumb{}, track, {0, 44100, 44});
    getWavThumb(fromThumbs43, WavThumb{}, track, {0, 44100, 43});
    getWavThumbFromWav(fromWav43, WavThumb{}, track, {0, 44100, 43});
    // Sizes are compared first, because std::equal takes the second list's length on trust.
    const auto same = [](const std::vector<AudioThumbRecord>& a, const std::vector<AudioThumbRecord>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
                   return x.minimum == y.minimum && x.maximum == y.maximum;
               });
    };
    // The fixture tells the two sources apart at both widths.
    ASSERT_FALSE(same(fromWav, fromThumbs44));
    ASSERT_FALSE(same(fromWav43, fromThumbs43));
    EXPECT_TRUE(same(fromWav, e.editor.getWaveThumb(0, 0.0, 1.0, 44)));
    EXPECT_TRUE(same(fromThumbs43, e.editor.getWaveThumb(0, 0.0, 1.0, 43)));
    // No width, an empty range, a reversed range and an unknown track give an empty list.
    EXPECT_TRUE(e.editor.getWaveThumb(0, 0.0, 1.0, 0).empty());
    EXPECT_TRUE(e.editor.getWaveThumb(0, 1.0, 1.0, 44).empty());
    EXPECT_TRUE(e.editor.getWaveThumb(0, 2.0, 1.0, 44).empty());
    EXPECT_TRUE(e.editor.getWaveThumb(7, 0.0, 1.0, 44).empty());
}

// Columns answered from the summaries in memory have to equal those computed from the files, value
// for value. The edits build a track of many pieces of different origin, because a summary could
// be missing or shifted for one kind alone.
TEST_F(AudioEditorTest, WaveColumnsFromMemoryMatchTheFilesAfterLoadingAndEditing) {
    LoadedEditor e(Media("restless.wav"));
    ASSERT_TRUE(e.loaded);
    Recorder& r = e.recorder;
    AudioEditor& editor = e.editor;
    // Pieces from the load, from cut and paste, from a fade (rendered) and from an effect.
    ASSERT_TRUE(editor.deleteAudio(0.5, 1.25, {}, {}));
    ASSERT_TRUE(editor.copyAudio(3.0, 3.7, {}));
    ASSERT_TRUE(editor.insertAudio(1.1, {}));
    r.reset();
    ASSERT_TRUE(editor.audioFadeIn(2.0, 2.6));
    // The fade runs in the background and edits are refused meanwhile, so the next step has to
    // wait for its result. Emptying the recorder beforehand makes that result the one of this job.
    ASSERT_TRUE(r.waitUntil([&] { return !r.effectResults.empty(); }));
    ASSERT_TRUE(r.effectResults.front());
    r.reset();
    AudioEditorPassEffect effect;
    ASSERT_TRUE(editor.audioApplyEffect(&effect, 4.0, 4.5, {}, {}));
    ASSERT_TRUE(r.waitUntil([&] { return !r.effectResults.empty(); }));
    ASSERT_TRUE(r.effectResults.front());

    WavSequence& store = *editor.getSequence();
    size_t filePieces = 0;
    for (size_t c = 0; c < store.getTrackCount(); ++c) {
        for (const WavClipPtr& p : store.getTrack(c)->getClips()) {
            // Pieces without a file have no summary to check and are passed over.
            if (p->files != nullptr) {
                ++filePieces;
                EXPECT_NE(nullptr, p->files->getSummary()) << p->files->getWavPath();
            }
        }
    }
    // At least six file pieces on both tracks; fewer would mean that the edits did not split the
    // audio as intended.
    EXPECT_GE(filePieces, 2u * 6u);

    // The clip is 6 - 0.75 + 0.7 = 5.95 s long now: the delete took 0.75 s, the paste added 0.7 s,
    // and the fade and the effect keep the length.
    const double duration = editor.getDuration();
    const int rate = editor.getSampleRate();
    WavThumb fromFiles;
    // The reference bypasses the summaries; otherwise both sides would read the same data and
    // agree even when it was wrong.
    fromFiles.useSummaries = false;
    // From the whole clip on 1920 points down to single samples, at scrolled starts.
    for (int step = 0; step < 24; ++step) {
        // Each step divides the span by 1.6. Step 0 shows the whole clip; at step 23 about 0.12 ms
        // is left, which is 5 samples spread over 517 pixels.
        const double span = duration / std::pow(1.6, step);
        // The remainder keeps start plus span inside the clip. At step 0 the span equals the
        // duration, and the tiny addition keeps the divisor from being zero, which would make the
        // start not a number.
        const double start = std::fmod(0.37 * step, duration - span + 1e-9);
        const int pixels = 1920 - 61 * step;
        for (int c = 0; c < 2; ++c) {
            SCOPED_TRACE(testing::Message() << "start " << start << " span " << span << " channel " << c);
            const std::vector<AudioThumbRecord> got = editor.getWaveThumb(c, start, start + span, pixels);
            // Seconds become samples by rounding to the nearest. Start and length are rounded
            // separately, so the expected columns begin and end on definite samples.
            const auto samples = static_cast<int64_t>(span * rate + 0.5);
            const AudioThumbParam param{static_cast<int64_t>(rate * start + 0.5), samples, pixels};
            std::vector<AudioThumbRecord> want;
            if (samples / pixels <= 1024) {
                getWavThumbFromWav(want, fromFiles, *store.getTrack(static_cast<size_t>(c)), param);
            } else {
                getWavThumb(want, fromFiles, *store.getTrack(static_cast<size_t>(c)), param);
            }
            ASSERT_EQ(want.size(), got.size());
            // Differences are counted, which gives one failure per view with its start and span
            // instead of one per column.
            int differing = 0;
            int sounding = 0;
            for (size_t i = 0; i < got.size(); ++i) {
                differing += got[i].minimum != want[i].minimum || got[i].maximum != want[i].maximum ? 1 : 0;
                // Guards against an empty success: two flat lists would match as well, so enough
                // columns must have a minimum apart from their maximum.
                sounding += got[i].minimum != got[i].maximum ? 1 : 0;
            }
            EXPECT_EQ(0, differing);
            if (samples > pixels) {  // columns of several samples draw strokes
                EXPECT_GT(sounding, pixels / 4);
            }
        }
    }
}

// Checks where the play position goes after an edit, which callbacks follow, and what refused
// calls leave alone. Undo returns to the original 10 s between the parts.
TEST_F(AudioEditorTest, EditsMoveThePositionAndReportWhatChanged) {
    LoadedEditor e(Media("sine.wav"));
    ASSERT_TRUE(e.loaded);
    Recorder& r = e.recorder;
    AudioEditor& editor = e.editor;

    // A delete whose region start lies past the new end (the range start falls between samples).
    editor.seekPlayerTo(5.0);
    // 9.50001 s falls within sample 418950, which is exactly 9.5 s, so the clip now ends slightly
    // before the requested start. The position cannot go to that start and becomes 0. The range
    // end of 10.5 s lies past the clip and is accepted.
    ASSERT_TRUE(editor.deleteAudio(9.50001, 10.5, {}, {}));
    EXPECT_NEAR(9.5, editor.getDuration(), 1e-9);
    EXPECT_EQ(0.0, editor.getPlayPosition());
    editor.undo();
    ASSERT_TRUE(editor.deleteAudio(2.0, 3.0, {}, {}));
    // Here the start of the deleted range still exists, so the position moves from the earlier
    // place to 2.0 s.
    EXPECT_DOUBLE_EQ(2.0, editor.getPlayPosition());
    editor.undo();

    r.reset();
    // Muting keeps the length: just the region is reported, and the position goes to its start.
    ASSERT_TRUE(editor.muteSelection(4.0, 5.0));
    EXPECT_EQ((std::vector<std::string>{"region"}), r.milestones());
    EXPECT_DOUBLE_EQ(4.0, editor.getPlayPosition());
    ASSERT_TRUE(editor.muteUnselection(4.0, 5.0));
    EXPECT_EQ((std::vector<std::string>{"region", "region"}), r.milestones());

    r.reset();
    // The caller gives the old and the new volume. The change itself is not reported, since the
    // caller knows it; the undo sets the old value again and does report it, so that a display can
    // follow.
    ASSERT_TRUE(editor.changeTrackVolume(1, 1.0f, 0.5f));
    EXPECT_TRUE(r.milestones().empty());
    EXPECT_FLOAT_EQ(0.5f, editor.getTrackVolume(1));
    editor.undo();
    EXPECT_EQ((std::vector<std::string>{"region", "volume"}), r.milestones());
    EXPECT_FLOAT_EQ(1.0f, editor.getTrackVolume(1));

    r.reset();
    // Undoing the cut restores the audio but does not empty the clipboard, which the replace below
    // depends on.
    ASSERT_TRUE(editor.cutAudio(1.0, 3.0, {}, {}));
    editor.undo();
    EXPECT_EQ((std::vector<std::string>{"duration", "region", "duration", "region"}), r.milestones());
    EXPECT_NEAR(10.0, r.durations.back(), 1e-9);

    // The cut filled the clipboard: a replace now runs.
    EXPECT_TRUE(editor.replaceAudio(5.0, 6.0, {}, {}));
    // One second is replaced by the two seconds that were cut: 10 - 1 + 2 = 11.
    EXPECT_NEAR(11.0, editor.getDuration(), 1e-9);

    r.reset();
    // An unknown track is answered differently by the two setters: the volume call returns true
    // and changes neither track, while the enable call returns false.
    EXPECT_TRUE(editor.setTrackVolume(9, 0.5f));
    EXPECT_FLOAT_EQ(1.0f, editor.getTrackVolume(0));
    EXPECT_FLOAT_EQ(1.0f, editor.getTrackVolume(1));
    EXPECT_FALSE(editor.setTrackEnabled(9, false));
    EXPECT_FALSE(editor.deleteAudio(20.0, 21.0, {}, {}));  // past the end: refused
    EXPECT_TRUE(r.milestones().empty());
}

// A refused replace must leave no step behind, so the following undo and redo find empty stacks
// and report nothing.
TEST_F(AudioEditorTest, ReplaceWithAnEmptyClipboardAndUndoOfNothingReportNothing) {
    LoadedEditor e(Media("sine.wav"));
    ASSERT_TRUE(e.loaded);
    e.recorder.reset();
    EXPECT_FALSE(e.editor.replaceAudio(1.0, 2.0, {}, {}));
    e.editor.undo();
    e.editor.redo();
    EXPECT_TRUE(e.recorder.events.empty());
    EXPECT_NEAR(10.0, e.editor.getDuration(), 1e-9);
}

// Follows the ownership of marks through the steps. The list shows which marks are placed, while
// the counter shows which objects still exist.
TEST_F(AudioEditorTest, MarkStepsUndoAndRedo) {
    std::vector<AudioMark*> owner;
    int alive = 0;
    {
        // The inner block ends the editor's life before the counter is read for the last time.
        AudioEditor editor;
        auto* first = new edittest::OwnedMark(owner, 1.0, &alive);
        auto* second = new edittest::OwnedMark(owner, 4.0, &alive);
        ASSERT_TRUE(editor.insertCustomMarks({first, second}));
        EXPECT_EQ((std::vector<double>{1.0, 4.0}), edittest::markTimes(owner));
        editor.undo();
        // Undo takes the marks out of the list without destroying them, because redo has to put
        // the same objects back.
        EXPECT_TRUE(owner.empty());
        editor.redo();
        EXPECT_EQ((std::vector<double>{1.0, 4.0}), edittest::markTimes(owner));

        // An empty removal is a step of its own: the first undo takes only it back.
        ASSERT_TRUE(editor.removeCustomMarks({}));
        editor.undo();
        EXPECT_EQ(2u, owner.size());
        editor.undo();
        EXPECT_TRUE(owner.empty());
        // Both marks are off the list but still alive, held by the insertion step that could be
        // redone.
        EXPECT_EQ(2, alive);
    }
    EXPECT_EQ(0, alive);  // the insertion step owned them
}

// The call records a move that has already happened, and its second argument is the distance, not
// a target. The time stays at 3.5 s; undo subtracts 1.5 s and arrives at 2.0 s.
TEST_F(AudioEditorTest, MoveMarkFromTwoToThreeAndAHalf) {
    std::vector<AudioMark*> owner;
    edittest::OwnedMark mark(owner, 3.5);  // already dragged from 2.0 s
    AudioEditor editor;
    ASSERT_TRUE(editor.moveCustomMark(&mark, 1.5));
    EXPECT_DOUBLE_EQ(3.5, mark.getMarkTime());
    editor.undo();
    EXPECT_DOUBLE_EQ(2.0, mark.getMarkTime());
}

TEST_F(AudioEditorTest, EqualiserDecibelsBecomeSliderValues) {
    AudioEditor editor;
    struct Case {
        double db;
        int value;
    };
    for (const Case& c : {Case{0.0, 50}, Case{20.0, 100}, Case{-20.0, 0}, Case{-0.1, 49}, Case{7.3, 68}}) {
        editor.updateSingleEqualizer(3, c.db);
        EXPECT_EQ(c.value, editor.getEqualizer()->getBandValue(3)) << c.db;
    }
    // The bands are first moved to 100; otherwise an update that did nothing could pass the check
    // for 50 by leaving a band at its earlier value.
    editor.updateEqualizerValues(std::vector<double>(10, 20.0));
    editor.updateEqualizerValues(std::vector<double>(10, 0.0));
    for (int band = 0; band < 10; ++band) {
        EXPECT_EQ(50, editor.getEqualizer()->getBandValue(band)) << band;
    }
    editor.setEQEnabled(true);
    EXPECT_TRUE(editor.getEqualizer()->isEnabled());
}

// The editor's range is given as start and end, so 2.0 and 5.0 play three seconds. The renderer
// underneath takes a start and a length instead, which matters when passing values on.
TEST_F(AudioEditorTest, RangePlayReportsPlayingPositionsThenStopped) {
    LoadedEditor e(Media("sine.wav"));
    ASSERT_TRUE(e.loaded);
    Recorder& r = e.recorder;
    r.reset();
    e.editor.startPlay(1, 2.0, 5.0);
    ASSERT_TRUE(r.waitUntil([&] { return !r.states.empty() && r.states.back() == AudioEditor::Stopped; }, 30s));
    // The lists are read directly from here on, so the recorder's lock is held while they are
    // checked.
    std::lock_guard lock(r.mutex);
    EXPECT_EQ((std::vector<int>{AudioEditor::Playing, AudioEditor::Stopped}), r.states);
    ASSERT_FALSE(r.positions.empty());
    EXPECT_GE(r.positions.front(), 2.0);
    EXPECT_LE(*std::max_element(r.positions.begin(), r.positions.end()), 5.0 + 1e-9);
    // Positions come in steps, so the last one merely has to be close to the end.
    EXPECT_GT(r.positions.back(), 4.5);
}

// Both starts lie 0.02 s from an end, so a full step would leave the clip; the position stops at
// 10.0 and 0.0 instead.
TEST_F(AudioEditorTest, StepsClampToTheEnds) {
    LoadedEditor e(Media("sine.wav"));
    ASSERT_TRUE(e.loaded);
    e.editor.seekPlayerTo(9.98);
    e.editor.nextSecond();
    EXPECT_DOUBLE_EQ(10.0, e.editor.getPlayPosition());
    e.editor.seekPlayerTo(0.02);
    e.editor.prevSecond();
    EXPECT_DOUBLE_EQ(0.0, e.editor.getPlayPosition());
    EXPECT_TRUE(e.editor.effectPreview(nullptr));
    AudioEditorPassEffect preview;
    // Setting a preview hands the effect the format of the loaded clip, which the next two checks
    // read back.
    EXPECT_TRUE(e.editor.effectPreview(&preview));
    EXPECT_EQ(2, preview.channels);
    EXPECT_EQ(44100, preview.sampleRate);
    // The preview effect is destroyed before the editor, being declared after it, so it has to be
    // detached first.
    EXPECT_TRUE(e.editor.effectPreview(nullptr));
}

// The clip is probed from a good copy that is then overwritten, so the failure comes from the load
// and not from the probe. The shared clip stays intact. Afterwards play and seek must be ignored,
// as in an editor that has not loaded anything.
TEST_F(AudioEditorTest, FailedLoadLeavesPlaybackOff) {
    ScratchDir dir;
    const std::string gone = dir / "gone.wav";
    fs::copy_file(Media("sine.wav"), gone);
    cliptest::Clip clip(gone, 0.0, 0.0);
    ASSERT_TRUE(fwtest::WriteText(gone, "RIFF, but no audio after it"));  // changed after the probe
    Recorder recorder;
    AudioEditor editor;
    editor.updateTempFolderPath(dir.path());
    recorder.attach(editor);
    editor.loadAudio(clip.block.get(), 0.0, CutNone);
    ASSERT_TRUE(recorder.waitUntil([&] { return !recorder.loadResults.empty(); }));
    EXPECT_FALSE(recorder.loadResults.front());
    editor.startPlay(0, 0.0, 10.0);
    editor.seekPlayerTo(3.0);
    // Gives a playback started by mistake time to report before the lists are checked.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(0.0, editor.getPlayPosition());
    EXPECT_TRUE(recorder.states.empty());
    EXPECT_TRUE(recorder.positions.empty());
}

// An effect may change the length, so the duration is reported for it even when it stays at 10 s.
// A fade reports the region alone.
TEST_F(AudioEditorTest, EffectApplicationReportsTheDurationEvenWhenUnchanged) {
    LoadedEditor e(Media("sine.wav"));
    ASSERT_TRUE(e.loaded);
    Recorder& r = e.recorder;
    r.reset();
    AudioEditorPassEffect effect;
    ASSERT_TRUE(e.editor.audioApplyEffect(&effect, 1.0, 2.0, {}, {}));
    ASSERT_TRUE(r.waitUntil([&] { return !r.effectResults.empty(); }));
    EXPECT_TRUE(r.effectResults.front());
    EXPECT_EQ((std::vector<std::string>{"duration", "region", "effectResult"}), r.milestones());
    EXPECT_NEAR(10.0, r.durations.at(0), 1e-9);
    // The effect was told the channel count before it was applied.
    EXPECT_EQ(2, effect.channels);
}

// A second job is accepted while the first may still run, unlike an edit, and waits for its turn.
// The reports of the two jobs must not mix: region and result of the gain come before those of the
// fade.
TEST_F(AudioEditorTest, JobsRunOneAfterTheOtherAndReportInOrder) {
    LoadedEditor e(Media("sine.wav"));
    ASSERT_TRUE(e.loaded);
    Recorder& r = e.recorder;
    const auto before = edittest::readBack(*e.editor.getSequence());
    r.reset();
    e.editor.cancelAudioEffectApply();  // no job: nothing happens
    ASSERT_TRUE(e.editor.audioUpDb(0.0, 10.0));
    ASSERT_TRUE(e.editor.audioFadeOut(8.0, 10.0));
    // Waits for both results, because reading the audio earlier could meet a job still at work.
    ASSERT_TRUE(r.waitUntil([&] { return r.effectResults.size() == 2; }));
    EXPECT_EQ((std::vector<bool>{true, true}), r.effectResults);
    EXPECT_EQ((std::vector<std::string>{"region", "effectResult", "region", "effectResult"}), r.milestones());
    EXPECT_EQ((std::pair<double, double>{0.0, 10.0}), r.regions.at(0));
    EXPECT_EQ((std::pair<double, double>{8.0, 10.0}), r.regions.at(1));
    // Both steps are on the undo stack: one undo leaves the gain, two give the original back.
    const auto after = edittest::readBack(*e.editor.getSequence());
    ASSERT_EQ(before.size(), after.size());
    // The gain step is 1 dB, a factor of 10^(1/20) or about 1.122.
    EXPECT_NEAR(before[44100 * 2] * std::pow(10.0, 1.0 / 20.0), after[44100 * 2], 1e-5);
    EXPECT_NEAR(0.0f, after.back(), 1e-3);
    e.editor.undo();
    e.editor.undo();
    // Compared for exact equality: undo brings back the earlier pieces and does not compute the
    // gain backwards.
    EXPECT_TRUE(before == edittest::readBack(*e.editor.getSequence()));
}

// A cancelled job must leave no trace: no region report, no changed sample, no undo step that
// could be taken back, and no stray cache file.
TEST_F(AudioEditorTest, CancelEndsTheJobWithFalseAndLeavesTheAudio) {
    LoadedEditor e(Media("sine.wav"));
    ASSERT_TRUE(e.loaded);
    Recorder& r = e.recorder;
    const auto before = edittest::readBack(*e.editor.getSequence());
    r.reset();
    AudioEditorPassEffect slow(2ms);
    ASSERT_TRUE(e.editor.audioApplyEffect(&slow, 0.0, 10.0, {}, {}));
    // The first progress report shows that the job is under way, so the refusals below are tested
    // against a running one.
    ASSERT_TRUE(r.waitUntil([&] { return !r.effectProgress.empty(); }));
    // Edits and undo are refused while the job runs.
    EXPECT_FALSE(e.editor.deleteAudio(1.0, 2.0, {}, {}));
    EXPECT_FALSE(e.editor.muteSelection(1.0, 2.0));
    // Undo has no return value to show the refusal; the missing region and duration reports
    // further down show that it did nothing.
    e.editor.undo();
    e.editor.cancelAudioEffectApply();
    {
        // No wait is needed: the cancel returns after the job has ended and its false result has
        // been reported.
        std::lock_guard lock(r.mutex);
        EXPECT_EQ((std::vector<bool>{false}), r.effectResults);
    }
    EXPECT_EQ((std::vector<std::string>{"effectResult"}), r.milestones());
    EXPECT_TRUE(before == edittest::readBack(*e.editor.getSequence()));
    // The job had already written part of its output, and those files must go with it.
    EXPECT_TRUE(edittest::unusedCacheFiles(*e.editor.getSequence()).empty());
    e.editor.cancelAudioEffectApply();  // ended: nothing more
    EXPECT_EQ(1u, r.effectResults.size());
    // The refusal ends with the job; the editor takes edits again.
    EXPECT_TRUE(e.editor.deleteAudio(1.0, 2.0, {}, {}));
}

// Deletes the editor during each of four kinds of background work. It must return within 3 s,
// remove the cache folder and leave as many threads as before.
TEST_F(AudioEditorTest, DeletingTheEditorMidWayStopsEveryThreadAndRemovesItsCache) {
    enum class Busy { Load, Job, Export, Playback };
    {
        // Threads that the first use of the output or the decoders starts once stay for the process.
        LoadedEditor warmUp(Media("sine.wav"));
        warmUp.editor.startPlay(0, 0.0, 1.0);
    }
    // Counted after the warm-up editor is gone, so the threads that stay for the process are part
    // of the number compared against.
    const size_t threadsBefore = threadCount();
    for (Busy busy : {Busy::Load, Busy::Job, Busy::Export, Busy::Playback}) {
        SCOPED_TRACE(static_cast<int>(busy));
        std::string cache;
        // Declared outside the inner block, so it is still alive while the editor's deletion stops
        // the job that uses it.
        AudioEditorPassEffect slow(2ms);
        {
            auto e = std::make_unique<LoadedEditor>(Media("sine.wav"), [](cliptest::Clip&) {});
            ASSERT_TRUE(e->loaded);
            // The path is noted now, since the sequence that knows it goes away with the editor.
            cache = e->editor.getSequence()->getTempFolder();
            ASSERT_TRUE(fs::is_directory(cache));
            Recorder& r = e->recorder;
            r.reset();
            // Each case waits for a first progress or position report, so the deletion meets work
            // in progress and not work about to start.
            switch (busy) {
            case Busy::Load:
                e->editor.loadAudio(e->clip.block.get(), 0.0, CutNone);
                ASSERT_TRUE(r.waitUntil([&] { return !r.loadProgress.empty(); }));
                break;
            case Busy::Job:
                ASSERT_TRUE(e->editor.audioApplyEffect(&slow, 0.0, 10.0, {}, {}));
                ASSERT_TRUE(r.waitUntil([&] { return !r.effectProgress.empty(); }));
                break;
            case Busy::Export:
                e->editor.setEQEnabled(true);
                ASSERT_EQ(0, e->editor.applyExport(e->dir.path(), false));
                ASSERT_TRUE(r.waitUntil([&] { return !r.exportProgress.empty(); }));
                break;
            case Busy::Playback:
                e->editor.startPlay(0, 0.0, 10.0);
                ASSERT_TRUE(r.waitUntil([&] { return !r.positions.empty(); }));
                break;
            }
            const auto begin = std::chrono::steady_clock::now();
            // The recorder is part of the same object, so the threads must have stopped reporting
            // by the time it is destroyed.
            e.reset();
            EXPECT_LT(std::chrono::steady_clock::now() - begin, 3s);
        }
        EXPECT_FALSE(fs::exists(cache));
        EXPECT_EQ(threadsBefore, threadCount());
    }
}

}  // namespace
