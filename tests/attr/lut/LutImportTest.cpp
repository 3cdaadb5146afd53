// Import of ".cube" and ".3dl" files: names, known content, copies in LutFiles, batches.

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <filesystem>
#include <mutex>

#include "LutTestSupport.h"
#include "attr/lut/LutFileCheck.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;
using fwtest::countFiles;
using fwtest::cubeText;

namespace {

// Red is capped at 1.0, so 0.95 gives 1.0 and not 1.045; blue needs no cap because it only
// shrinks. At the corners of a 2-point lattice red stays 0 or 1, and the only change is that a
// blue of 1 becomes 0.9.
std::array<double, 3> warmer(double r, double g, double b) {
    return {std::min(1.0, r * 1.1), g, b * 0.9};
}

}  // namespace

TEST_F(LutTest, ImportNamesTheLutAfterTheFileAndRefusesOtherFiles) {
    mgr->loadConfig();
    writeLut("Film.CUBE", cubeText(2, warmer));
    writeLut("sub/deep.3dl", fwtest::threeDlText(fwtest::swapRedBlue));
    writeLut("look.png", "\x89PNG");
    writeLut("x...cube", cubeText(2, fwtest::swapRedBlue));
    struct Case {
        std::string path;
        std::string name;
        std::string copy;  // in LutFiles, "" when nothing is copied
    };
    // The first two cases show what is normalised: the extension ".CUBE" is recognised and becomes
    // ".cube" in the copy, and backslashes count as folder separators. In the others an empty name
    // stands for a refused import.
    const Case cases[] = {
        {dir / "Film.CUBE", "Z-Film", "Z-Film.cube"},
        {dir.path() + "\\sub\\deep.3dl", "Z-deep", "Z-deep.3dl"},
        {dir / "look.png", "", ""},
        {dir / "missing.cube", "", ""},
        {dir / "x...cube", "", ""},  // "Z-x.." is no file name
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(import(c.path, "G"), c.name);
        if (!c.name.empty()) {
            const LutInfo info = mgr->getLutInfo(c.name);
            EXPECT_EQ(info.copiedFilePath, env->lutFiles + "/" + c.copy);
            EXPECT_TRUE(fs::exists(info.copiedFilePath));
            // The stored path must have its backslashes replaced, even though the second case
            // passes them in.
            EXPECT_EQ(info.originalFilePath.find('\\'), std::string::npos);
            EXPECT_EQ(info.categories, (std::vector<std::string>{"G"}));
            EXPECT_TRUE(info.isReady());
        }
    }
    // Six imports but two copies: a refused file leaves nothing in LutFiles.
    EXPECT_EQ(countFiles(env->lutFiles), 2);
}

// Grading programs write a TITLE beside a shaper or input ranges, a form whose reader refuses the
// TITLE: the copy in LutFiles leaves out only that line; other files are copied as they are.
TEST_F(LutTest, TitledFilesWithShapersOrInputRangesImportWithTheirTablesKept) {
    mgr->loadConfig();
    // Cuts off the size line, leaving only the eight data lines, so each case can put its own
    // header in front. This relies on cubeText starting with exactly that line when it is given no
    // title.
    const std::string lattice = cubeText(2, warmer).substr(std::string("LUT_3D_SIZE 2\n").size());
    const std::string shaper = "0.0 0.0 0.0\n0.5 0.5 0.5\n1.0 1.0 1.0\n";
    struct Case {
        const char* file;
        std::string text;
        std::string copy;  // what LutFiles holds afterwards
    };
    // The header without its TITLE, shared by the input and the expected copy of the first case,
    // so the two can differ only in the title line.
    const std::string shaped = "LUT_1D_SIZE 3\nLUT_1D_INPUT_RANGE 0.0 1.0\nLUT_3D_SIZE 2\nLUT_3D_INPUT_RANGE 0.0 1.0\n";
    // The title line is taken out wherever it stands among the header lines, together with its own
    // line ending, "\r\n" included. Comments, numbers and the other line endings stay byte for
    // byte.
    const Case cases[] = {
        {"shaped.cube", "TITLE \"Shaped\"\n" + shaped + shaper + lattice, shaped + shaper + lattice},
        {"crlf.cube", "# made elsewhere\r\nTITLE \"x\"\r\nLUT_3D_SIZE 2\r\nLUT_3D_INPUT_RANGE 0 1\r\n" + lattice,
         "# made elsewhere\r\nLUT_3D_SIZE 2\r\nLUT_3D_INPUT_RANGE 0 1\r\n" + lattice},
        {"curve.cube", "LUT_1D_SIZE 3\nTITLE \"late title\"\nLUT_1D_INPUT_RANGE 0 2\n" + shaper,
         "LUT_1D_SIZE 3\nLUT_1D_INPUT_RANGE 0 2\n" + shaper},
        // The plain forms keep their TITLE: their reader takes it.
        {"plain.cube", "TITLE \"Plain\"\nLUT_3D_SIZE 2\n" + lattice, "TITLE \"Plain\"\nLUT_3D_SIZE 2\n" + lattice},
        {"plain1d.cube", "TITLE \"Plain\"\nLUT_1D_SIZE 3\n" + shaper, "TITLE \"Plain\"\nLUT_1D_SIZE 3\n" + shaper},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = writeLut(c.file, c.text);
        const std::string name = import(path);
        ASSERT_FALSE(name.empty());
        const LutInfo info = mgr->getLutInfo(name);
        EXPECT_TRUE(info.isReady());
        EXPECT_EQ(fwtest::readText(info.copiedFilePath), c.copy);
        // The digest is the file's own: importing it again finds the LUT.
        uint8_t digest[16] = {};
        // Computed from the source file, TITLE included, and not from the shortened copy.
        ASSERT_TRUE(LutMgr::computeFileMd5(path, digest));
        EXPECT_EQ(info.md5, LutMgr::md5Words(digest));
        // Were the stored digest that of the copy, the second import of "shaped.cube" would not be
        // recognised and would get a new name.
        EXPECT_EQ(import(path), name);
    }
    EXPECT_EQ(lut_files::readerText("TITLE \"a\"\nLUT_3D_SIZE 2\n", "3dl"), "TITLE \"a\"\nLUT_3D_SIZE 2\n");
}

TEST_F(LutTest, ImportBeforeTheConfigurationIsLoadedFails) {
    // The file itself is sound, so the empty name comes only from the missing loadConfig call, and
    // nothing may be copied either.
    EXPECT_EQ(import(writeLut("warm.cube", cubeText(2, warmer))), "");
    EXPECT_EQ(countFiles(env->lutFiles), 0);
}

TEST_F(LutTest, KnownContentKeepsItsNameAndGainsTheGroup) {
    mgr->loadConfig();
    const std::string warm = writeLut("warm.cube", cubeText(5, warmer));
    EXPECT_EQ(import(warm, "A"), "Z-warm");
    // The digest matches the first import, so the existing name comes back and "B" is added to the
    // groups instead of a second LUT being made.
    EXPECT_EQ(import(warm, "B"), "Z-warm");
    // The same content under another file name: projects refer to the LUT by its name.
    const std::string warm2 = writeLut("warm2.cube", cubeText(5, warmer));
    EXPECT_EQ(import(warm2, "C"), "Z-warm");
    EXPECT_EQ(mgr->getLutInfo("Z-warm").categories, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_FALSE(mgr->hasLut("Z-warm2"));
    // Three imports of the same content share one copy.
    EXPECT_EQ(countFiles(env->lutFiles), 1);

    // Content of a built-in LUT: its name, no copy, no group.
    const std::string builtin = writeLut("mine.cube", fwtest::readText(env->openColor + "/luts/Warm.cube"));
    // A built-in LUT is matched by content too, but unlike an imported one it does not take on the
    // group of the import.
    EXPECT_EQ(import(builtin, "D"), "Warm");
    EXPECT_EQ(mgr->getLutInfo("Warm").categories, (std::vector<std::string>{"group1"})) << "only its shipped group";
    EXPECT_EQ(countFiles(env->lutFiles), 1);
}

TEST_F(LutTest, DifferentContentGetsItsOwnLutEvenWithTheSameStartOrName) {
    mgr->loadConfig();
    EXPECT_EQ(import(writeLut("a/warm.cube", cubeText(2, warmer))), "Z-warm");
    // The name "Z-warm" is taken by other content, so a number is appended; the first LUT keeps
    // its name and its data.
    EXPECT_EQ(import(writeLut("b/warm.cube", cubeText(2, fwtest::swapRedBlue))), "Z-warm1");

    // Two 17-point LUTs that differ only in their last line share their first 1000 bytes.
    const std::string identity = cubeText(17, fwtest::identityColour);
    std::string changed = identity;
    // Overwrites the 8 characters before the final newline, which are the last blue value. The
    // length stays the same, so neither the size nor the start of the file tells the two texts
    // apart.
    changed.replace(changed.size() - 9, 8, "0.500000");
    // Guards the premise: a digest taken over the first 1000 bytes alone would be equal for both
    // files, and the second import would come back as "Z-grade".
    ASSERT_EQ(identity.substr(0, 1000), changed.substr(0, 1000));
    EXPECT_EQ(import(writeLut("c/grade.cube", identity)), "Z-grade");
    EXPECT_EQ(import(writeLut("d/grade.cube", changed)), "Z-grade1");
    EXPECT_NE(mgr->getLutInfo("Z-grade").md5, mgr->getLutInfo("Z-grade1").md5);
    EXPECT_EQ(countFiles(env->lutFiles), 4);
}

TEST_F(LutTest, FailedBuildOrStaleFileLeavesNothingBehind) {
    mgr->loadConfig();
    // The size line is fine but the data cannot be read. The failure has to undo everything: no
    // name, no entry and no copy.
    EXPECT_EQ(import(writeLut("broken.cube", "LUT_3D_SIZE 2\nnot numbers\n")), "");
    EXPECT_FALSE(mgr->hasLut("Z-broken"));
    EXPECT_EQ(countFiles(env->lutFiles), 0);

    // A file left in LutFiles under the new LUT's name is never read for it.
    fwtest::writeText(env->lutFiles + "/Z-swap.cube", cubeText(2, warmer));
    ASSERT_EQ(import(writeLut("swap.cube", cubeText(2, fwtest::swapRedBlue))), "Z-swap");
    EXPECT_EQ(fwtest::readText(env->lutFiles + "/Z-swap.cube"), cubeText(2, fwtest::swapRedBlue));
    const auto& lut = *mgr->getLutInfo("Z-swap").lutData;
    // The lattice corner (r, g, b) = (1, 0, 0) turns blue (blue fastest in OCIO's layout).
    const size_t edge = LutMgr::kLut3dEdgeLen;
    // With blue fastest, point (r, g, b) starts at (r * edge * edge + g * edge + b) * 3. For r =
    // edge - 1 and g = b = 0 that is the offset used here; an edge of 2 would give 12.
    const size_t red = (edge - 1) * edge * edge * 3;
    // Offsets 0 and 2 from there are red and blue. The stale table would have left this corner
    // red, making the first value the larger one.
    EXPECT_LT(lut[red], lut[red + 2]);

    // A copy that cannot be made (a folder holds the name): the LUT reads its source file.
    fwtest::writeText(env->lutFiles + "/Z-dark.cube/keep", "x");
    LogCapture log;
    const std::string dark = writeLut("dark.cube", cubeText(2, warmer));
    ASSERT_EQ(import(dark), "Z-dark");
    // An empty copiedFilePath marks the missing copy, and getLutFilePath then answers with the
    // source path. Such a LUT depends on the user's file staying where it is.
    EXPECT_EQ(mgr->getLutInfo("Z-dark").copiedFilePath, "");
    EXPECT_EQ(mgr->getLutInfo("Z-dark").getLutFilePath(), dark);
    EXPECT_TRUE(log.Has(LOG_WARN, "Lut file copy failed"));
    EXPECT_TRUE(fs::exists(env->lutFiles + "/Z-dark.cube/keep"));
}

namespace {

// Collects what the import callbacks report. It is handed over as the bare `user` pointer, so it
// must outlive the import, and the mutex guards its fields because the callbacks may run on
// another thread than the waiting test.
struct ImportLog {
    std::mutex mutex;
    std::condition_variable done;
    std::vector<std::tuple<std::string, bool, double>> progress;
    std::vector<std::string> imported;
    std::vector<std::string> failed;
    bool finished = false;

    static void onProgress(void* user, const std::string& name, bool ok, double fraction) {
        auto* log = static_cast<ImportLog*>(user);
        std::lock_guard<std::mutex> lock(log->mutex);
        log->progress.emplace_back(name, ok, fraction);
    }
    static void onDone(void* user, const std::vector<std::string>& imported, const std::vector<std::string>& failed) {
        auto* log = static_cast<ImportLog*>(user);
        std::lock_guard<std::mutex> lock(log->mutex);
        log->imported = imported;
        log->failed = failed;
        // Set under the lock after both lists are filled, so a waiter that sees it true also sees
        // the complete lists.
        log->finished = true;
        log->done.notify_all();
    }
    bool waitDone() {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers a batch that ends before the wait begins, as well as spurious
        // wake-ups. After 60 seconds the result is false, so a stuck import fails the test instead
        // of hanging it.
        return done.wait_for(lock, std::chrono::seconds(60), [this] { return finished; });
    }
};

}  // namespace

TEST_F(LutTest, BatchReportsEachFileSavesOnceAndSumsUp) {
    mgr->loadConfig();
    // Three sound files and one that must fail, placed third to show that the batch goes on after
    // a failure.
    const std::vector<std::string> files = {
        writeLut("one.cube", cubeText(2, warmer)), writeLut("two.cube", cubeText(2, fwtest::swapRedBlue)),
        writeLut("dir\\three.png", "png"), writeLut("four.3dl", fwtest::threeDlText(warmer))};
    ImportLog log;
    // Both callbacks and the delay are set before startImport, so the first file is already
    // reported.
    mgr->setLutProgressCallback(&log, &ImportLog::onProgress);
    mgr->setLutDoneCallback(&log, &ImportLog::onDone);
    mgr->setImportDelay(std::chrono::milliseconds(0));
    const int saves = mgr->saveCount();
    // The context is given up for as long as the batch runs and taken back only after the done
    // callback has come.
    releaseContext();
    mgr->startImport(files, "Batch");
    ASSERT_TRUE(log.waitDone());
    takeContext();

    using Report = std::tuple<std::string, bool, double>;
    // The fraction counts files handled, not files that succeeded: the failed third file still
    // gives 3 / 4 = 0.75. A failed file is reported by its bare stem, without the "Z-" prefix.
    EXPECT_EQ(log.progress, (std::vector<Report>{
                                {"Z-one", true, 0.25}, {"Z-two", true, 0.5}, {"three", false, 0.75}, {"Z-four", true, 1.0}}));
    EXPECT_EQ(log.imported, (std::vector<std::string>{"Z-one", "Z-two", "Z-four"}));
    EXPECT_EQ(log.failed, (std::vector<std::string>{"three"}));
    // One save for the whole batch, not one for each imported file.
    EXPECT_EQ(mgr->saveCount(), saves + 1);
    EXPECT_EQ(mgr->getLutInfo("Z-four").categories, (std::vector<std::string>{"Batch"}));
}

TEST_F(LutTest, StopEndsAWaitingImportWithoutReports) {
    mgr->loadConfig();
    ImportLog log;
    mgr->setLutDoneCallback(&log, &ImportLog::onDone);
    // With an hour to wait, the import cannot get under way by itself during the test, so stop()
    // meets it while it is still waiting.
    mgr->setImportDelay(std::chrono::hours(1));
    mgr->startImport({writeLut("one.cube", cubeText(2, warmer))}, "");
    releaseContext();
    const auto start = std::chrono::steady_clock::now();
    mgr->stop();
    // stop() has to wake the waiting import. The limit is generous for slow machines, yet far
    // below the hour that sleeping out the delay would take.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_FALSE(log.finished);
}

namespace {

// A line of /proc/self/status in kB ("VmRSS:", "VmHWM:"); -1 when absent.
long statusKb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // Matches only at the start of the line, and the key carries its colon. From "VmRSS:
        // 5120 kB" the rest after the key is parsed; stol skips the blanks and stops before "kB",
        // giving 5120.
        if (line.rfind(key, 0) == 0) {
            return std::stol(line.substr(key.size()));
        }
    }
    return -1;
}

// A ".cube" text: the header lines, then `lines` data lines of which the `bad`-th (from 0) holds
// `badValue` as its red value.
std::string cubeWith(const std::string& header, int lines, int bad = -1, const std::string& badValue = "") {
    std::string text = header;
    for (int i = 0; i < lines; ++i) {
        // The default `bad` of -1 never equals i, so without it every line is sound. The header
        // has to bring its own line ending.
        text += (i == bad ? badValue : std::string("0.5")) + " 0.25 0.75\n";
    }
    return text;
}

}  // namespace

TEST_F(LutTest, HostileSizesAndValuesAreRefusedBeforeTheReaderSizesItsTables) {
    mgr->loadConfig();
    struct Case {
        const char* file;
        std::string text;
    };
    // Some sizes are far too large: 1290 cubed is 2146689000 points, and three values for each no
    // longer fit in 32 signed bits. Other cases have the right number of lines, such as 70000 + 8
    // = 70008 or 2 cubed = 8, so a wrong count cannot be why they are refused.
    const Case cases[] = {
        {"big3d.cube", cubeWith("LUT_3D_SIZE 1290\n", 3)},
        {"max3d.cube", cubeWith("LUT_3D_SIZE 2147483647\n", 3)},
        {"short256.cube", cubeWith("TITLE \"short\"\nLUT_3D_SIZE 256\n", 3)},  // within bounds, data missing
        {"big1d.cube", cubeWith("LUT_1D_SIZE 4000000\n", 3)},
        {"both.cube", cubeWith("LUT_1D_SIZE 70000\nLUT_3D_SIZE 2\n", 70008)},
        {"negative.cube", cubeWith("LUT_3D_SIZE -2\n", 8)},
        {"nan.cube", cubeWith("LUT_3D_SIZE 2\n", 8, 5, "nan")},
        {"inf.cube", cubeWith("LUT_3D_SIZE 2\n", 8, 0, "-inf")},
        {"overflow.cube", cubeWith("LUT_3D_SIZE 2\n", 8, 7, "1e999")},
        {"domain.cube", cubeWith("DOMAIN_MAX nan 1 1\nLUT_3D_SIZE 2\n", 8)},
    };
    ASSERT_EQ(0, [] {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";  // the peak resident size starts again from the current one
        return reset ? 0 : 1;
    }());
    // Read after the peak was reset, so the growth measured later belongs to the imports below.
    const long before = statusKb("VmRSS:");
    ASSERT_GT(before, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = writeLut(c.file, c.text);
        // A new capture for each case, so a warning about an earlier file cannot satisfy the
        // check.
        LogCapture log;
        EXPECT_EQ(import(path, "G"), "");
        EXPECT_TRUE(log.Has(LOG_WARN, "Lut file refused: " + path));
    }
    // VmHWM is a peak, so even a table that was allocated and freed again shows up. Size 256 alone
    // means 256 cubed * 3 = 50331648 values, or 192 MiB as 4-byte floats, far over the 16 MiB
    // allowed here.
    const long peakGrowthKb = statusKb("VmHWM:") - before;
    EXPECT_LT(peakGrowthKb, 16 * 1024);
    EXPECT_EQ(countFiles(env->lutFiles), 0);
    EXPECT_EQ(mgr->getAllLutInfos().size(), 3u);  // the built-in LUTs only

    // Sound files at the bounds still import.
    EXPECT_EQ(import(writeLut("ok1d.cube", cubeWith("LUT_1D_SIZE 2\n", 2))), "Z-ok1d");
    EXPECT_EQ(import(writeLut("ok.cube", cubeText(3, warmer, "fine"))), "Z-ok");
}
