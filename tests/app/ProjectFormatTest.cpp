// The project record, the environment file, the recent list and the editor registry.

#include <gtest/gtest.h>

#include <filesystem>

#include "ProjectFixture.h"
#include "app/EditorRegistry.h"
#include "app/EnvironmentInfo.h"
#include "app/ProjectInfo.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"

namespace {

rapidjson::Document ProjectFormatParse(const std::string& text) {
    rapidjson::Document doc;
    // A parse error is recorded but the document is still returned, so the caller's own checks run
    // as well.
    EXPECT_TRUE(ParseJson(text, doc).ok) << text;
    return doc;
}

TEST(ProjectInfoTest, SaveTimeAndFormsFollowTheRecord) {
    ProjectInfo info;
    // The start values differ from the expected defaults, so a getter that leaves an argument
    // untouched fails the comparison below.
    int y = 0, mo = 0, d = 0, h = -1, mi = -1, s = -1;
    info.GetSaveDate(y, mo, d);
    info.GetSaveTime(h, mi, s);
    EXPECT_EQ(std::vector<int>({1900, 1, 1, 0, 0, 0}), std::vector<int>({y, mo, d, h, mi, s}));

    FakeMainPlayer player;
    info.name = "Film";
    info.folder = "/nowhere/Film.mfw";
    // The player settings come from the player's CreatePlayerInfo; before this call a record has
    // none to write.
    info.InitSettings(&player);
    ASSERT_NE(nullptr, info.GetPlayerInfo());
    rapidjson::Document doc;
    rapidjson::Value summary = info.SerializeSummary(doc);
    // The exact count guards the short form, which leaves the player settings out. The entries of
    // recent.json are checked for the same three members further down.
    ASSERT_EQ(3u, summary.MemberCount());
    EXPECT_STREQ("/nowhere/Film.mfw/Film.fwd", summary["projectfile"].GetString());
    EXPECT_FALSE(summary.HasMember("player"));
    rapidjson::Value full = info.Serialization(doc);
    EXPECT_TRUE(full.HasMember("player"));

    // A copy has neither player settings nor environment, and default canvas fields.
    info.width = 640;
    // Both canvas values differ from the defaults, so a copy that took them over would show 640
    // and 25 instead of 1920 and -1.
    info.frameRateNum = 25;
    const ProjectInfo copy(info);
    EXPECT_EQ(nullptr, copy.GetPlayerInfo());
    EXPECT_EQ(nullptr, copy.GetEnvironment());
    EXPECT_EQ(1920, copy.width);
    EXPECT_EQ(-1, copy.frameRateNum);
    EXPECT_EQ("Film", copy.name);
}

TEST(ProjectInfoTest, ReadingKeepsTheOpenedPathAndPartialSaveTimes) {
    ScratchDir dir;
    ProjectInfo opened;
    // Setting the file first fixes both the path and its folder. The record read next names
    // another place, and that stored path must not win, or a moved project would point back to its
    // old folder.
    opened.SetProjectFile(dir / "Mine.fwd");
    rapidjson::Document partial = ProjectFormatParse(
        R"({"name":"Other","projectfile":"/elsewhere/Other.mfw/Other.fwd",)"
        R"("savetime":{"year":2020,"month":5,"day":6,"hour":7,"minute":8}})");
    ASSERT_EQ(0, opened.Deserialization(partial));
    EXPECT_EQ(dir / "Mine.fwd", opened.projectFile);
    EXPECT_EQ(dir.path(), opened.folder);
    EXPECT_EQ(1900, opened.saveYear) << "a save time without \"second\" is not taken at all";
    // The stored month is 5, so 1 shows that the five members present were not taken over piece by
    // piece.
    EXPECT_EQ(1, opened.saveMonth);

    // This record has no path of its own yet, so here the stored one is taken.
    ProjectInfo recent;
    rapidjson::Document full = ProjectFormatParse(R"({"name":"A","projectfile":"/p/A.mfw/A.fwd",)"
                                     R"("savetime":{"year":2021,"month":2,"day":3,"hour":4,"minute":5,"second":6}})");
    ASSERT_EQ(0, recent.Deserialization(full));
    EXPECT_EQ("/p/A.mfw/A.fwd", recent.projectFile);
    EXPECT_EQ(6, recent.saveSecond);

    struct Case {
        const char* json;
        int result;
    };
    // -1 stands for a name that is absent or no string, -2 for the same with the project file.
    // Each case leaves the other member valid, so the code can be traced to one cause.
    for (const Case& c : {Case{R"({"projectfile":"/x"})", -1}, Case{R"({"name":7,"projectfile":"/x"})", -1},
                          Case{R"({"name":"n"})", -2}, Case{R"({"name":"n","projectfile":[]})", -2}}) {
        ProjectInfo info;
        EXPECT_EQ(c.result, info.Deserialization(ProjectFormatParse(c.json))) << c.json;
    }
}

TEST(EnvironmentTest, ReadsMissingAndMistypedMembersSafely) {
    ScratchDir dir;
    ProjectInfo info;
    // Name and folder together locate the environment file, here P.userdata in the scratch folder.
    info.name = "P";
    info.folder = dir.path();
    info.SetEnvironment(std::unique_ptr<MyEnvironmentInfo>(CreateEnvironmentInfo()));
    // Loading fills this same object in place, so the reference shows the new values after each
    // call.
    MyEnvironmentInfo& env = *info.GetEnvironment();

    LogCapture log;
    // Neither member is in the file below, and both start away from their defaults. The sort type
    // keeps its 9 and is reported, while the ruler flag falls to false.
    env.mediaSortType = 9;
    env.rulerShown = true;
    WriteAll(dir / "P.userdata",
             R"({"environment":{"audoSnap":0,"blockMovable":1,"timelinePercent":55,"timelinePlayPos":1.5,)"
             R"("mediaIconSize":3,"timelineVisibleStart":0,"timelineVisibleDuration":0}})");
    // False does not mean that nothing was read: the members that are present, such as 55 and 3,
    // are applied all the same.
    EXPECT_FALSE(info.LoadEnvironment());
    EXPECT_TRUE(log.Has(LOG_ERROR, "Deserialization Error. Invalid mediaSortType"));
    EXPECT_EQ(9, env.mediaSortType);
    EXPECT_FALSE(env.rulerShown);
    EXPECT_FALSE(env.snapOn);
    EXPECT_DOUBLE_EQ(55.0, env.timelinePercent);
    EXPECT_EQ(3, env.mediaIconSize);

    struct Case {
        const char* snap;
        bool on;
        int missing;
    };
    // A number switches snapping on only above 0, so 5 is on and both 0 and -1 are off. A bool or
    // a string is the wrong type: the earlier value stays and one missing member is counted. The
    // absent ruler flag is not counted, as the first three cases return 0.
    for (const Case& c : {Case{"5", true, 0}, Case{"0", false, 0}, Case{"-1", false, 0}, Case{"true", true, 1},
                          Case{"\"1\"", true, 1}}) {
        MyEnvironmentInfo read;
        // Starting from true separates a stored 0, which changes the value, from a mistyped
        // member, which leaves it.
        read.snapOn = true;
        const std::string text = std::string(R"({"audoSnap":)") + c.snap +
                                 R"(,"blockMovable":1,"timelinePercent":40,"timelinePlayPos":0,"mediaIconSize":1,)"
                                 R"("mediaSortType":0,"timelineVisibleStart":0,"timelineVisibleDuration":0})";
        EXPECT_EQ(c.missing, read.Deserialization(ProjectFormatParse(text))) << c.snap;
        EXPECT_EQ(c.on, read.snapOn) << c.snap;
    }

    // Damaged files leave the environment as it was.
    for (const char* text : {"{", "[]", R"({"environment":[]})", R"({"environment":5})"}) {
        WriteAll(dir / "P.userdata", text);
        // Set again in each round, so that a change made by one text cannot hide in the next.
        env.timelinePercent = 12.0;
        EXPECT_FALSE(info.LoadEnvironment()) << text;
        EXPECT_DOUBLE_EQ(12.0, env.timelinePercent) << text;
    }
}

using RecentTest = ProjectFixture;

TEST_F(RecentTest, MovesRepeatsToTheEndAndKeepsSixteen) {
    StartProjects();
    ASSERT_TRUE(NewProject("A"));
    ASSERT_TRUE(NewProject("B"));
    ASSERT_TRUE(NewProject("A"));  // replaces the folder of A
    // Lists the names from the oldest entry to the newest.
    auto names = [this] {
        std::vector<std::string> out;
        for (const ProjectInfo& p : app->GetRecentProjects()) {
            out.push_back(p.name);
        }
        return out;
    };
    // After A and B the list is A, B; creating A again moves its entry to the end instead of
    // adding a third.
    EXPECT_EQ(std::vector<std::string>({"B", "A"}), names());

    // Two entries are there already, so P0 to P13 fill the list to 16 and P14 is the 17th, which
    // pushes out the front.
    for (int i = 0; i < 15; ++i) {
        ASSERT_TRUE(NewProject("P" + std::to_string(i)));
    }
    std::vector<std::string> all = names();
    ASSERT_EQ(16u, all.size());
    EXPECT_EQ("A", all.front()) << "B, the oldest, went when the 17th came";
    EXPECT_EQ("P14", all.back());

    // The file says the same, and a restart reads it back.
    const std::string file = AppData() + "/recent.json";
    rapidjson::Document doc;
    ASSERT_TRUE(ReadJsonFile(file, doc).ok);
    ASSERT_TRUE(doc.IsArray());
    EXPECT_EQ(16u, doc.Size());
    EXPECT_EQ(3u, doc[0].MemberCount());

    const std::string before = ReadAll(file);
    // With 16 entries the last index is 15, so 16 is just past the end; the call is refused and
    // the file stays byte for byte the same.
    EXPECT_FALSE(app->RemoveRecentProject(16));
    EXPECT_EQ(before, ReadAll(file));
    EXPECT_TRUE(app->RemoveRecentProject(0));
    EXPECT_EQ(15u, app->GetRecentProjects().size());
    // Reading the file again still gives 15, so the removal was written and not only made in
    // memory.
    EXPECT_TRUE(app->LoadRecentProjects());
    EXPECT_EQ(15u, app->GetRecentProjects().size());
}

TEST_F(RecentTest, ReadsOnlyAnArrayOfExistingProjects) {
    // The application has not started yet, so the test creates the data folder itself. The bad
    // list must be there before the start, which reads it.
    std::filesystem::create_directories(AppData());
    WriteAll(AppData() + "/recent.json", R"({"name":"x"})");
    StartProjects();
    EXPECT_TRUE(app->GetRecentProjects().empty());

    LogCapture log;
    // Entries are kept only when their file exists, so both are written. Where the file system
    // ignores case the two writes hit one file, yet both paths exist and still differ as strings.
    const std::string kept = work + "/K.fwd";
    const std::string kEPT = work + "/k.fwd";
    WriteAll(kept, "{}");
    WriteAll(kEPT, "{}");
    WriteAll(AppData() + "/recent.json",
             "[{\"name\":\"K\",\"projectfile\":\"" + kept + "\"},{\"name\":\"k\",\"projectfile\":\"" + kEPT +
                 "\"},{\"name\":\"G\",\"projectfile\":\"/gone/G.fwd\"},{\"name\":5},7]");
    // Of the five elements two stay: the third names a file that is gone, the fourth has a number
    // as its name and the fifth is no object. Bad elements are skipped and the load still
    // succeeds.
    EXPECT_TRUE(app->LoadRecentProjects());
    ASSERT_EQ(2u, app->GetRecentProjects().size()) << "two paths that differ in case are two entries";

    WriteAll(AppData() + "/recent.json", "{}");
    // An object at the top fails the load as a whole, and the list in memory keeps its two
    // entries.
    EXPECT_FALSE(app->LoadRecentProjects());
    EXPECT_TRUE(log.Has(LOG_WARN, "Deserialization Error. Invalid recent file list"));
    EXPECT_EQ(2u, app->GetRecentProjects().size());
}

TEST_F(ProjectFixture, EditorRegistryFollowsTheTable) {
    std::vector<std::pair<int, std::vector<int>>> made;
    CMacApplication::BridgeHooks hooks = Hooks();
    // One slot for each type from 0 to 10; the address of a slot serves as the editor, so a mix-up
    // between types shows as a different pointer. Being static, the array needs no capture in the
    // factory.
    static int editors[11];
    hooks.editorFactory = [&made](int type, const std::vector<int>& order) -> void* {
        made.emplace_back(type, order);
        return &editors[type];
    };
    ASSERT_TRUE(Start({}, hooks));
    std::vector<int> types;
    for (const auto& entry : made) {
        types.push_back(entry.first);
    }
    // The order of creation is checked, not just the set: 6 comes after 9, and 7 is never asked
    // for.
    EXPECT_EQ(std::vector<int>({0, 1, 2, 3, 4, 5, 8, 9, 6, 10}), types);
    const std::vector<std::pair<int, std::vector<int>>> expected = {
        {0, {0, 1, 24, 9, 2, 4, 5, 7, 3, 8, 6, 25}},    {1, {0, 1, 24, 9, 2, 4, 5, 7, 3, 8, 6, 25}},
        {2, {0, 1, 24, 9, 12, 2, 5, 7, 3, 8, 25, 11, 10}}, {3, {0, 1, 4, 5, 13, 6}},
        {4, {0, 1, 24, 9, 2, 8, 25}},                   {5, {0, 1, 24, 9, 12, 2, 8, 25, 11, 10}},
        {8, {0, 1, 17, 18}},                            {9, {0, 1, 23, 19, 22, 20, 21}},
        {6, {0, 1, 14, 15, 16}},                        {10, {0, 1}},
    };
    EXPECT_EQ(expected, made);
    for (int type : types) {
        EXPECT_EQ(&editors[type], app->GetEditor(type));
    }
    // Type 7 lies within the range but has no editor; 11 lies past the last type. Both give null.
    EXPECT_EQ(nullptr, app->GetEditor(7));
    EXPECT_EQ(nullptr, app->GetEditor(11));
    // Registering a type out of range is ignored, so the lookup still gives null afterwards.
    app->RegisterEditor(11, &editors[0]);
    EXPECT_EQ(nullptr, app->GetEditor(11));
}

TEST(ResolutionPresetTest, TablesHoldTwelveRowsWithTheirSeparators) {
    const auto creation = GetBuiltinResolutions(false);
    const auto picker = GetBuiltinResolutions(true);
    // Fatal checks, because the loop below indexes twelve rows in both tables.
    ASSERT_EQ(12u, creation.size());
    ASSERT_EQ(12u, picker.size());
    std::vector<int> pickerSeparators;
    std::vector<int> creationSeparators;
    for (int i = 0; i < 12; ++i) {
        if (picker[i].separator != 0) {
            pickerSeparators.push_back(i);
        }
        if (creation[i].separator != 0) {
            creationSeparators.push_back(i);
        }
    }
    // Comparing the full index lists also proves that no other row has a separator.
    EXPECT_EQ(std::vector<int>({5}), pickerSeparators);
    EXPECT_EQ(std::vector<int>({2, 4, 8, 11}), creationSeparators);
    EXPECT_STREQ("DVD-NTSC", picker[5].tag);
    // A row may have no tag, so code that uses it as a string has to check for null first.
    EXPECT_EQ(nullptr, creation[3].tag);
    EXPECT_FLOAT_EQ(19.5F, creation[7].ratio_w);
    // Both extensions come without the dot; whoever builds a path adds it, as in A.mfw/A.fwd.
    EXPECT_STREQ("mfw", GetProjectBundleExtension());
    EXPECT_STREQ("fwd", GetProjectFileExtension());
}

}  // namespace
