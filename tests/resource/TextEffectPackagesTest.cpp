/*
 * Loads whole folders of text effect packages into a ResourceLists and checks the tree that
 * results: group folders below the catalogue, resources below their group. A package's sort
 * decides what it becomes, "videos" a TitleResource and "text" a TextEffectResource; the unknown
 * sort "audio" is logged and adds nothing. The counting pass and the loading pass go over the same
 * entries, and both count an entry even when it yields no resource.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/LogCapture.h"
#include "support/MediaFixtures.h"
#include "resource/LoadTextEffectPackages.h"
#include "resource/ResourceLists.h"
#include "resource/TextEffectResource.h"
#include "resource/TitleResource.h"

namespace {

// `extra` ends with a comma and comes first in the object, so its members win over the ones
// written after it.
void AddPackage(const std::string& root, const std::string& name, const std::string& group,
                const std::string& sort, const std::string& extra = "") {
    std::filesystem::create_directories(root + "/" + name);
    fwtest::WriteText(root + "/" + name + "/configure.json",
                      "{" + extra + "\"id\":\"ID-" + name + "\",\"title\":{\"en\":\"" + name +
                          "\"},\"group\":\"" + group +
                          "\",\"thumb\":\"t.png\",\"type\":\"text\",\"init\":\"i.ass\",\"script\":\"s.lua\","
                          "\"sort\":\"" +
                          sort + "\",\"resize\":false,\"initdur\":3000,\"files\":[]}");
}

TEST(TextEffectPackagesTest, PackagesAreFiledUnderTheirGroups) {
    fwtest::TempFolder temp;
    const std::string root = temp.File("subtitle_effects");
    std::filesystem::create_directories(root);
    fwtest::WriteText(root + "/group.json", "{\"basic\":{\"en\":\"Basic\"},\"plain\":{\"en\":\"Text\"}}");
    AddPackage(root, "roll", "basic", "videos");
    AddPackage(root, "wave", "basic", "text");
    AddPackage(root, "plain", "plain", "text");
    AddPackage(root, "odd", "basic", "audio");
    AddPackage(root, "escape", "basic", "text", "\"files\":[\"../../x.mp4\"],");
    fwtest::WriteText(root + "/loose.txt", "not a package");
    // Eight entries are on disk now; this one is left out of both passes, which leaves seven.
    fwtest::WriteText(root + "/.DS_Store", "skipped");
    // Counted ahead without reading: what the loader then visits.
    EXPECT_EQ(7, CountTextEffectEntries(root));

    ResourceLists catalogue;
    LogCapture log;
    std::vector<std::string> reported;
    const int visited = LoadTextEffectPackages(
        nullptr, &catalogue, root,
        [&](int, int total, const char* name) {
            // The loader does not know the total while it runs and says so with -1; a caller that
            // needs one counts ahead.
            EXPECT_EQ(-1, total);
            reported.push_back(name);
        },
        "en");
    EXPECT_EQ(7, visited);  // five packages, group.json and the loose file
    EXPECT_EQ(7u, reported.size());
    EXPECT_TRUE(log.Has(LOG_ERROR, "unknown subtitle effect sort audio"));
    EXPECT_TRUE(log.Has(LOG_WARN, "points outside its package"));

    // Roll and wave share one group and plain has the other; the package with the unknown sort and
    // the one that points outside add no child.
    ASSERT_EQ(2, catalogue.GetChildCount());
    GraphicItem* basic = nullptr;
    GraphicItem* text = nullptr;
    for (int i = 0; i < catalogue.GetChildCount(); ++i) {
        GraphicItem* group = catalogue.GetChild(i);
        (group->GetTitle() == "Basic" ? basic : text) = group;
    }
    // Both being set proves that the two groups have different titles, since the loop fills one
    // variable for Basic and the other for anything else.
    ASSERT_NE(nullptr, basic);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ("Text", text->GetTitle());
    EXPECT_TRUE(text->HasStatusFlag(GIS_HIDDEN));
    EXPECT_FALSE(basic->HasStatusFlag(GIS_HIDDEN));
    ASSERT_EQ(2, basic->GetChildCount());
    for (int i = 0; i < basic->GetChildCount(); ++i) {
        GraphicItem* resource = basic->GetChild(i);
        if (resource->GetUuid() == "ID-roll") {
            EXPECT_NE(nullptr, dynamic_cast<TitleResource*>(resource));
            // initdur is in milliseconds, the duration in seconds: 3000 becomes 3.0.
            EXPECT_DOUBLE_EQ(3.0, static_cast<TitleResource*>(resource)->GetDuration());
            EXPECT_EQ(root + "/roll/t.png", static_cast<TitleResource*>(resource)->GetImage());
        } else {
            EXPECT_EQ("ID-wave", resource->GetUuid());
            EXPECT_NE(nullptr, dynamic_cast<TextEffectResource*>(resource));
        }
    }

    // A second folder with a group of the same display name shares the group folder.
    const std::string second = temp.File("user_effects");
    std::filesystem::create_directories(second);
    fwtest::WriteText(second + "/group.json", "{\"mine\":{\"en\":\"Basic\"}}");
    AddPackage(second, "extra", "mine", "text");
    // Two entries are visited, group.json and the package; a null callback is allowed. The group
    // id differs (mine), but the display name is the key, so Basic grows from two to three
    // children.
    EXPECT_EQ(2, LoadTextEffectPackages(nullptr, &catalogue, second, nullptr, "en"));
    EXPECT_EQ(2, catalogue.GetChildCount());
    EXPECT_EQ(3, basic->GetChildCount());
}

TEST(TextEffectPackagesTest, MissingFolder) {
    ResourceLists catalogue;
    LogCapture log;
    EXPECT_EQ(0, CountTextEffectEntries("/nonexistent/subtitle_effects"));
    EXPECT_EQ(0, LoadTextEffectPackages(nullptr, &catalogue, "/nonexistent/subtitle_effects", nullptr, "en"));
    EXPECT_TRUE(log.Has(LOG_WARN, "Couldn't open the directory (/nonexistent/subtitle_effects)"));
    EXPECT_EQ(0, catalogue.GetChildCount());
}

}  // namespace
