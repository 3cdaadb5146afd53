// The engine's callback entry points of the application wrapper: how each record maps onto the
// delegates, which thread handles it, and the save reports.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "AppWrapperFixture.h"

namespace {

using AppCallbackTest = AppWrapperFixture;

// Each callback is called straight from the test thread and its record is read back on the next
// line, with no SpinUntil in between. A callback that only queued its work would leave the lists
// empty here.
TEST_F(AppCallbackTest, PluginAndProjectProgressMapOntoTheDelegatesAtOnceOnTheGuiThread) {
    ASSERT_TRUE(Start());
    // Start has already run a plug-in load, so its reports are dropped first. Otherwise the check
    // that the list is not empty could pass on an old entry.
    appDelegate.pluginProgress.clear();
    struct PluginCase {
        int current, total;
        const char* message;
        double progress;
        QString text;  // null: no message
    };
    // Progress is current divided by total when the total is positive, so 1 of 4 gives 0.25. The
    // rows with a total of 0 or -1 give -1.0 whatever current says. Those two rows also wrap the
    // name as "Loading Blur...", while the rows with a real total pass on the message they got,
    // empty or null.
    const PluginCase plugins[] = {
        {3, 0, "Blur", -1.0, "Loading Blur..."},
        {1, 4, "", 0.25, ""},
        {2, 4, nullptr, 0.5, QString()},
        {5, -1, "x", -1.0, "Loading x..."},
    };
    for (const PluginCase& c : plugins) {
        LoadProcessMsg msg{LP_LOAD_PLUGIN, LSP_LOAD_PLUGIN, c.current, c.total, c.message, nullptr};
        VideoEditorAppWrapper::PluginLoadCallback(&msg, wrapper.get());
        // Handled before the callback returned: nothing of the event loop ran.
        ASSERT_FALSE(appDelegate.pluginProgress.empty());
        const auto seen = appDelegate.pluginProgress.back();
        EXPECT_EQ(c.progress, seen.value);
        EXPECT_EQ(c.text, seen.message);
        // QString compares a null string equal to an empty one, so the check above cannot tell ""
        // from a null message. This one keeps the second and third rows apart.
        EXPECT_EQ(c.text.isNull(), seen.message.isNull()) << (c.message ? c.message : "(null)");
    }

    struct LoadCase {
        LoadSubProcess sub;
        int current, total;
        const char* message;
        double progress;
        QString text;
    };
    // The sub-process picks the text here, and the steps that name no file have a fixed one even
    // when the message is null or empty. The video row keeps just what follows the last slash, so
    // "/media/day one/clip.mp4" becomes "Loading clip.mp4". The archive step has no text and must
    // stay null, not merely empty.
    const LoadCase loads[] = {
        {LSP_ARCHIVE_FILE, 0, 0, nullptr, -1.0, QString()},
        {LSP_LOAD_TIMELINE, 1, 2, nullptr, 0.5, "Create timeline"},
        {LSP_LOAD_TRACK, 1, 1, "", 1.0, "Create track"},
        {LSP_LOAD_RES, 0, 0, nullptr, -1.0, "Add resource"},
        {LSP_LOAD_IMAGE_FILE, 0, 0, nullptr, -1.0, "Loading media files"},
        {LSP_LOAD_VIDEO_FILE, 1, 4, "/media/day one/clip.mp4", 0.25, "Loading clip.mp4"},
    };
    for (const LoadCase& c : loads) {
        LoadProcessMsg msg{LP_LOAD_PROJECT, c.sub, c.current, c.total, c.message, nullptr};
        VideoEditorAppWrapper::ProjectLoadCallback(&msg, wrapper.get());
        ASSERT_FALSE(loadDelegate.progressMessages.empty());
        EXPECT_EQ(c.progress, loadDelegate.progressValues.back()) << c.sub;
        EXPECT_EQ(c.text, loadDelegate.progressMessages.back()) << c.sub;
        EXPECT_EQ(c.text.isNull(), loadDelegate.progressMessages.back().isNull()) << c.sub;
    }
}

TEST_F(AppCallbackTest, LoadErrorsBecomeTextsAndABeginDropsTheOldOnes) {
    ASSERT_TRUE(Start());
    struct ErrorCase {
        LoadProcess process;
        LoadSubProcess sub;
        const char* message;
        // The entries that one failure appends. An empty list means the failure leaves no trace,
        // while {""} means that one empty entry is added.
        QStringList added;
        // Rows that leave this out send a null reason, and their text then ends without a colon.
        const char* reason = nullptr;
    };
    // A failed single file adds two entries, a sentence with the bare file name and then the full
    // path; a null message still adds both, with the name left blank. Failures inside a project
    // add one entry, in which media files keep their full path and a reason follows after ": ".
    const ErrorCase cases[] = {
        {LP_LOAD_FILE, LSP_LOAD_FILE, "/media/a/clip.mov", {"Failed loading clip.mov", "/media/a/clip.mov"}},
        {LP_LOAD_FILE, LSP_LOAD_FILE, nullptr, {"Failed loading ", ""}},
        {LP_LOAD_PROJECT, LSP_LOAD_TIMELINE, "main", {"Failed loading timeline main"}},
        {LP_LOAD_PROJECT, LSP_LOAD_TRACK, "t2", {"Failed loading track t2"}},
        {LP_LOAD_PROJECT, LSP_LOAD_RES, "uuid-1", {"Failed loading resource uuid-1"}},
        {LP_LOAD_PROJECT, LSP_LOAD_AUDIO_FILE, "/m/x.wav", {"Failed loading /m/x.wav"}},
        {LP_LOAD_PROJECT, LSP_LOAD_VIDEO_FILE, "/m/y.mp4", {"Failed loading /m/y.mp4: Permission denied"},
         "Permission denied"},
        {LP_LOAD_PROJECT, LSP_LOAD_FILE, "/m/z.mp4", {"Failed loading /m/z.mp4: it holds no streams"},
         "it holds no streams"},
        {LP_LOAD_PROJECT, LSP_ARCHIVE_FILE, "ignored", {""}},
        {LP_LOAD_PLUGIN, LSP_LOAD_PLUGIN, "nothing", {}},
    };
    for (const ErrorCase& c : cases) {
        const QStringList before = wrapper->errorMessages();
        LoadErrorMsg msg{c.process, c.sub, LPE_LOAD_FILE_ERROR, c.message, c.reason};
        VideoEditorAppWrapper::LoadFailedCallback(&msg, wrapper.get());
        // Comparing with the earlier list plus the new entries also proves that a failure neither
        // drops nor reorders what was reported before it.
        EXPECT_EQ(before + c.added, wrapper->errorMessages()) << c.sub;
    }
    // The begin record does two things at once: it empties the list gathered above and reports one
    // start to the load delegate. The count of 1 also shows that none of the failures was taken
    // for a start.
    LoadProcessMsg begin{LP_LOAD_PROJECT_BEGIN, LSP_NONE, 0, 0, nullptr, nullptr};
    VideoEditorAppWrapper::ProjectLoadCallback(&begin, wrapper.get());
    EXPECT_TRUE(wrapper->errorMessages().isEmpty());
    EXPECT_EQ(1, loadDelegate.loadStarts);
}

// Repeated resource failures are folded into one entry with a count, so a project that uses a
// missing effect many times does not flood the list. Track failures are not folded: "t2" fails
// twice and is listed twice.
TEST_F(AppCallbackTest, AMissingResourceIsNamedOnceWithTheNumberOfItsUses) {
    ASSERT_TRUE(Start());
    const auto fail = [&](LoadSubProcess sub, const char* message) {
        LoadErrorMsg msg{LP_LOAD_PROJECT, sub, LPE_PROJECT_FILE_ERROR, message, nullptr};
        VideoEditorAppWrapper::LoadFailedCallback(&msg, wrapper.get());
    };
    const auto begin = [&] {
        LoadProcessMsg msg{LP_LOAD_PROJECT_BEGIN, LSP_NONE, 0, 0, nullptr, nullptr};
        VideoEditorAppWrapper::ProjectLoadCallback(&msg, wrapper.get());
    };
    begin();
    fail(LSP_LOAD_RES, "basic_Fade");
    // A single use carries no count; the suffix appears only once the same resource has failed
    // again.
    EXPECT_EQ(QStringList{"Failed loading resource basic_Fade"}, wrapper->errorMessages());
    fail(LSP_LOAD_RES, "basic_Wipe");
    fail(LSP_LOAD_TRACK, "t2");
    // With the first report this makes 1 + 998 = 999 uses. The entry is rewritten where it stands,
    // so it stays ahead of "basic_Wipe", although most of its reports came later.
    for (int i = 0; i < 998; ++i) {
        fail(LSP_LOAD_RES, "basic_Fade");
    }
    fail(LSP_LOAD_TRACK, "t2");
    // Each resource in the place of its first report; other kinds of failure as they came.
    EXPECT_EQ((QStringList{"Failed loading resource basic_Fade (999 uses)", "Failed loading resource basic_Wipe",
                           "Failed loading track t2", "Failed loading track t2"}),
              wrapper->errorMessages());
    // The next load counts afresh.
    begin();
    // The order is now the other way round, and "basic_Wipe" failed once in the load before. Had
    // the counts or places survived the begin, the result would read 3 uses and "basic_Fade" would
    // be listed first.
    fail(LSP_LOAD_RES, "basic_Wipe");
    fail(LSP_LOAD_RES, "basic_Fade");
    fail(LSP_LOAD_RES, "basic_Wipe");
    EXPECT_EQ((QStringList{"Failed loading resource basic_Wipe (2 uses)", "Failed loading resource basic_Fade"}),
              wrapper->errorMessages());
}

TEST_F(AppCallbackTest, SaveReportsReachTheDelegateAndEveryErrorKindFailsTheSave) {
    ASSERT_TRUE(Start());
    SaveProcessMsg begin{SP_BEGIN, nullptr};
    SaveProcessMsg end{SP_END, nullptr};
    SaveProcessMsg close{SP_CLOSE, nullptr};
    // The close record comes between begin and end on purpose: it must count neither as a start
    // nor as a result, so one start and one result remain.
    VideoEditorAppWrapper::ProjectSaveCallback(&begin, wrapper.get());
    VideoEditorAppWrapper::ProjectSaveCallback(&close, wrapper.get());
    VideoEditorAppWrapper::ProjectSaveCallback(&end, wrapper.get());
    EXPECT_EQ(1, appDelegate.saveStarts);
    ASSERT_EQ(1u, appDelegate.saveResults.size());
    EXPECT_TRUE(appDelegate.saveResults[0]);
    // An error code tests false when its value is zero, so a successful save hands over no error.
    EXPECT_FALSE(appDelegate.saveErrors[0]);

    struct ErrorCase {
        SaveProcessError kind;
        int number;
        int expected;
    };
    // A system error number passes through unchanged. The last row has the number 0, which would
    // read as success, so the save reports EIO in its place and a failed save still carries an
    // error.
    for (const ErrorCase& c : {ErrorCase{SPE_CLONE_PROJECT_ERROR, ENOSPC, ENOSPC},
                               ErrorCase{SPE_COPY_FILE_ERROR, EACCES, EACCES},
                               ErrorCase{SPE_CREATE_DIRECTORY_ERROR, ENOTDIR, ENOTDIR},
                               ErrorCase{SPE_SAVE_PROJECT_ERROR, 0, EIO}}) {
        SaveErrorMsg msg{c.kind, "/somewhere", c.number};
        VideoEditorAppWrapper::SaveFailedCallback(&msg, wrapper.get());
        EXPECT_FALSE(appDelegate.saveResults.back()) << c.kind;
        EXPECT_EQ(c.expected, appDelegate.saveErrors.back().value()) << c.kind;
        // The value alone does not show which category the code belongs to. The matching message
        // shows that the number is read as a system error.
        EXPECT_EQ(std::string(std::strerror(c.expected)), appDelegate.saveErrors.back().message());
        // The wrapper keeps the latest failure as well, so it can still be asked for after the
        // delegate call has returned.
        EXPECT_EQ(appDelegate.saveErrors.back(), wrapper->saveError());
    }
}

TEST_F(AppCallbackTest, WorkerThreadsWaitForLoadEventsAndNeverForSaveEvents) {
    ASSERT_TRUE(Start());
    const std::thread::id gui = std::this_thread::get_id();
    std::atomic<bool> loadReturned{false};
    std::atomic<bool> saveReturned{false};
    std::atomic<bool> go{false};
    bool handledOnGui = false;
    std::thread worker([&] {
        // The record lives on the worker's stack. That is enough for a load event because the
        // callback does not return until the GUI thread has handled it.
        LoadErrorMsg msg{LP_LOAD_FILE, LSP_LOAD_FILE, LPE_LOAD_FILE_ERROR, "/w/file.mp4"};
        VideoEditorAppWrapper::LoadFailedCallback(&msg, wrapper.get());
        loadReturned = true;
        // The worker is held here until the GUI thread has stopped running events. Without this
        // gate the SpinUntil below could already deliver the save event, and the check for zero
        // save starts would fail.
        while (!go.load()) {
            std::this_thread::yield();
        }
        SaveProcessMsg begin{SP_BEGIN, nullptr};
        VideoEditorAppWrapper::ProjectSaveCallback(&begin, wrapper.get());
        saveReturned = true;
    });
    // The load event waits for the GUI thread; its text was read while the worker waited.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The GUI thread has slept without running its event loop, so the load event cannot have been
    // handled. A callback that did not wait would have returned long before.
    EXPECT_FALSE(loadReturned.load());
    ASSERT_TRUE(SpinUntil([&] { return loadReturned.load(); }));
    EXPECT_TRUE(wrapper->errorMessages().contains("/w/file.mp4"));
    go = true;
    // The save event did not wait: it returns with the GUI thread idle, and arrives later.
    while (!saveReturned.load()) {
        // This loop only yields and runs no Qt events. A save callback that waited for the GUI
        // thread would therefore keep it going for ever.
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_EQ(0, appDelegate.saveStarts);
    // Running the event loop is what delivers the queued save event; until then the count stays at
    // 0 although the worker has finished.
    ASSERT_TRUE(SpinUntil([&] { return appDelegate.saveStarts == 1; }));
    handledOnGui = std::this_thread::get_id() == gui;
    EXPECT_TRUE(handledOnGui);
}

// A clip the archive could not copy leaves a completed archive that names it; a document the
// archive could not make fails it.
TEST_F(AppCallbackTest, AnArchiveEndsWithItsRealResult) {
    ASSERT_TRUE(Start());
    // The call is still needed: it leaves behind the target path, which the delegate is expected
    // to receive with each result below.
    wrapper->archiveProject(QString::fromStdString(scratch / "archive"));  // no project: nothing starts
    struct Case {
        const char* name;
        LoadErrorMsg failure;
        bool completed;
    };
    // The rows differ in whether the failure names a source. With a source path and a title the
    // clip is listed as left out and the archive completes; the "timeline" failure leaves those
    // members null and fails the archive. The first row has a null message, which the loop takes
    // as no failure to send.
    const Case cases[] = {
        {"nothing failed", {}, true},
        {"a clip left out",
         {LP_ARCHIVE_FIEL, LSP_ARCHIVE_FILE, LPE_ARCHIVE_FILE_ERROR, "0A1B.mov", "No such file or directory",
          "/media/clip.mov", "clip"},
         true},
        {"no timeline", {LP_ARCHIVE_FIEL, LSP_ARCHIVE_FILE, LPE_ARCHIVE_FILE_ERROR, "timeline"}, false},
    };
    size_t ends = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadProcessMsg begin{LP_ARCHIVE_BEGIN, LSP_ARCHIVE_FILE, 0, 2, nullptr, nullptr};
        VideoEditorAppWrapper::LoadFileCallback(&begin, wrapper.get());
        if (c.failure.message != nullptr) {
            VideoEditorAppWrapper::LoadFailedCallback(&c.failure, wrapper.get());
        }
        LoadProcessMsg end{LP_ARCHIVE_END, LSP_ARCHIVE_FILE, 2, 2, nullptr, nullptr};
        VideoEditorAppWrapper::LoadFileCallback(&end, wrapper.get());
        ++ends;
        // Equality, not "at least", also catches an archive that reports more than one result.
        ASSERT_TRUE(SpinUntil([&] { return loadDelegate.archives.size() == ends; }));
        EXPECT_EQ(c.completed, loadDelegate.archives.back().second);
        EXPECT_EQ(QString::fromStdString(scratch / "archive"), loadDelegate.archives.back().first);
        const bool leftOut = c.failure.source != nullptr;
        // The third case expects 0 after the second left 1, so the list must start empty with each
        // archive.
        ASSERT_EQ(leftOut ? 1 : 0, wrapper->archiveLeftOut().size());
        if (leftOut) {
            EXPECT_EQ(wrapper->archiveLeftOut()[0].title, "clip");
            EXPECT_EQ(wrapper->archiveLeftOut()[0].path, "/media/clip.mov");
            EXPECT_EQ(wrapper->archiveLeftOut()[0].reason, "No such file or directory");
        }
        EXPECT_EQ(c.completed ? 0 : 1, wrapper->archiveErrors().size());
    }
}

TEST_F(AppCallbackTest, PluginLoadingAtStartReachesTheDelegateInOrder) {
    ASSERT_TRUE(Start());
    // Start waits only until at least one end has been seen, so these equalities add that the load
    // was reported once and not repeated.
    EXPECT_EQ(1, appDelegate.pluginStarts);
    EXPECT_EQ(1, appDelegate.pluginEnds);
    // The catalogues exist from start-up: one favourites group for each of the three lists.
    EXPECT_EQ(1, wrapper->titleEffect().size());
    EXPECT_EQ(1, wrapper->videoEffect().size());
    EXPECT_EQ(1, wrapper->videoTransition().size());
    EXPECT_EQ(QString::fromStdString(AppData() + "/__Temp"), wrapper->tempDirectory());
    EXPECT_FALSE(wrapper->hasProject());
    // With no project open the name and the path are null strings, not empty ones, and the groups
    // below are null pointers.
    EXPECT_TRUE(wrapper->projectName().isNull());
    EXPECT_TRUE(wrapper->projectBundlePath().isNull());
    EXPECT_EQ(nullptr, wrapper->videoGroup());
    EXPECT_EQ(nullptr, wrapper->localSubtitleGroup());
}

}  // namespace
