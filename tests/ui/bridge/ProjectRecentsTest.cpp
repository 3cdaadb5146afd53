// Recent-project entries and the static catalogues of the application wrapper.
#include <gtest/gtest.h>

#include <QFileInfo>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <fstream>
#include <sstream>

#include "AppWrapperFixture.h"
#include "app/EditorRegistry.h"
#include "app/ProjectInfo.h"
#include "bridge/RCTProject.h"
#include "support/MediaFixtures.h"

namespace {

// Adds project creation to the application wrapper fixture; the tests that need a wrapper call
// Start() first, since newProject() is called on the one it sets up.
class ProjectRecentsTest : public AppWrapperFixture {
protected:
    // The parent folder is made first, and the project then goes into a bundle folder of its own
    // below it: "Demo" in work ends up as work/Demo.mfw. Idle() runs before the result is
    // returned, on failure too.
    bool NewProject(const std::string& name, const std::string& parent) {
        std::filesystem::create_directories(parent);
        const bool ok = wrapper->newProject({{"name", QString::fromStdString(name)}, {"path", QString::fromStdString(parent)}});
        Idle();
        return ok;
    }
};

TEST_F(ProjectRecentsTest, EntriesCopyTheRecentListAndItsSnapshots) {
    ASSERT_TRUE(Start());
    const std::string work = scratch / "work";
    ASSERT_TRUE(NewProject("Demo", work));
    const std::string folder = work + "/Demo.mfw";
    // The picture shares the project's base name and sits beside the project file, which is where
    // the entry looks for its thumbnail. It is saved after NewProject() because QImage::save()
    // does not create folders.
    ASSERT_TRUE(QImage(4, 4, QImage::Format_RGBA8888).save(QString::fromStdString(folder + "/Demo.png")));

    auto entries = wrapper->recentProjs();
    ASSERT_EQ(1u, entries.size());
    const RCTProject& entry = *entries[0];
    EXPECT_EQ("Demo", entry.name());
    EXPECT_EQ(QString::fromStdString(folder), entry.path());
    EXPECT_EQ(QString::fromStdString(folder + "/Demo.fwd"), entry.projectFilePath());
    EXPECT_EQ(0, entry.index());
    EXPECT_EQ(QString::fromStdString(folder + "/Demo.png"), entry.thumbnailFilePath());
    ASSERT_TRUE(entry.modifyDate().isValid());
    // secsTo() is signed, so the absolute value accepts a clock difference of two minutes in
    // either direction.
    EXPECT_LE(std::llabs(entry.modifyDate().secsTo(QDateTime::currentDateTime())), 120);

    std::filesystem::remove(folder + "/Demo.png");
    // A newly fetched list looks at the disk again and reports a null path once the picture is
    // gone, while the entry taken earlier keeps its text.
    EXPECT_TRUE(wrapper->recentProjs()[0]->thumbnailFilePath().isNull());
    EXPECT_EQ("Demo.png", entry.thumbnailFilePath().section('/', -1)) << "an entry keeps what it copied";

    // The open project's entry cannot go; one of the same name in another folder can.
    EXPECT_FALSE(wrapper->canDeleteProject(entry));
    // This project has the base name of the open one but another folder, so a check by name alone
    // would refuse it.
    ProjectInfo other;
    other.SetProjectFile(scratch / "elsewhere/Demo.mfw/Demo.fwd");
    EXPECT_EQ("Demo", RCTProject(other, 0).name().toStdString());
    EXPECT_TRUE(wrapper->canDeleteProject(RCTProject(other, 0)));
    wrapper->closeProject();
    // The same entry object was refused above, so the answer follows the wrapper's open project
    // and not a state stored in the entry.
    EXPECT_TRUE(wrapper->canDeleteProject(entry));

    ProjectInfo undated;
    undated.SetProjectFile("/nowhere/X.mfw/X.fwd");
    // February 2024 has 29 days, so the date cannot be represented and modifyDate() has to come
    // back invalid instead of rolling over into March.
    undated.SetSaveTime(2024, 2, 30, 10, 0, 0);
    EXPECT_FALSE(RCTProject(undated, 3).modifyDate().isValid());
    EXPECT_TRUE(RCTProject(undated, 3).thumbnailFilePath().isNull());
}

TEST_F(ProjectRecentsTest, DeletingAnEntryRemovesOnlyTheFirstMatch) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(NewProject("Demo", scratch / "work"));
    wrapper->closeProject();
    // The file is edited while no wrapper is alive, so the second Start() has to take its list
    // from disk.
    wrapper.reset();
    // Two identical entries, as an older recent file may hold them.
    const std::string recent = AppData() + "/recent.json";
    std::ifstream in(recent);
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    ASSERT_TRUE(doc.IsArray() && doc.Size() == 1);
    // This is a deep copy made with the document's own allocator; PushBack() then moves it into
    // the array and leaves copy null.
    rapidjson::Value copy(doc[0], doc.GetAllocator());
    doc.PushBack(copy, doc.GetAllocator());
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    fwtest::WriteText(recent, buffer.GetString());

    ASSERT_TRUE(Start());
    auto entries = wrapper->recentProjs();
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(1, entries[1]->index());
    // Both rows name the same project. Removing all matches would leave 0 rows, so the count of 1
    // shows that a single row went.
    wrapper->deleteRCTProject(*entries[1]);
    EXPECT_EQ(1u, wrapper->recentProjs().size());
    ProjectInfo unknown;
    unknown.SetProjectFile(scratch / "unknown/U.mfw/U.fwd");
    // The unknown project carries index 0, which is a valid position in the list. The unchanged
    // count shows that deletion goes by the project and not by the index.
    wrapper->deleteRCTProject(RCTProject(unknown, 0));
    EXPECT_EQ(1u, wrapper->recentProjs().size());
}

TEST_F(ProjectRecentsTest, StaticCatalogues) {
    EXPECT_EQ("mfw", VideoEditorAppWrapper::projectBundleExtension());
    EXPECT_EQ("fwd", VideoEditorAppWrapper::projectFileExtension());

    const QList<QVariantMap> shortcuts = VideoEditorAppWrapper::shortCuts();
    // The size is asserted before indexing; with 29 rows, index 28 below is the last one.
    ASSERT_EQ(29, shortcuts.size());
    EXPECT_EQ("New Project", shortcuts[0]["name"].toString());
    EXPECT_EQ("Ctrl+N", shortcuts[0]["shortcut"].toString());
    EXPECT_EQ("Ctrl+Shift+S", shortcuts[3]["shortcut"].toString());
    EXPECT_EQ("Play/Pause", shortcuts[22]["name"].toString());
    EXPECT_EQ("Space", shortcuts[22]["shortcut"].toString());
    EXPECT_EQ("Zoom in/out Timeline", shortcuts[28]["name"].toString());
    EXPECT_EQ("Ctrl Mouse Scroll", shortcuts[28]["shortcut"].toString());
    for (const QVariantMap& row : shortcuts) {
        EXPECT_FALSE(row["shortcut"].toString().isEmpty()) << row["name"].toString().toStdString();
    }

    for (const int variant : {0, 1}) {
        const std::vector<BuiltinResolution> records = GetBuiltinResolutions(variant != 0);
        const QList<QVariantMap> table = VideoEditorAppWrapper::buildinResolutions(variant);
        ASSERT_EQ(records.size(), static_cast<size_t>(table.size()));
        for (size_t i = 0; i < records.size(); ++i) {
            const QVariantMap& row = table[static_cast<qsizetype>(i)];
            EXPECT_EQ(records[i].width, row["width"].toInt());
            EXPECT_EQ(records[i].height, row["height"].toInt());
            EXPECT_EQ(records[i].ratio_w, row["ratio_w"].toFloat());
            EXPECT_EQ(records[i].tag != nullptr ? QString(records[i].tag) : QString(""), row["tag"].toString());
            // An absent key would give an invalid QVariant, whose toString() also compares equal
            // to an empty string. This check tells a row with an empty tag from a row without one.
            EXPECT_FALSE(row["tag"].isNull());
            EXPECT_EQ(records[i].separator, row["separator"].value<unsigned char>());
        }
    }

    ASSERT_TRUE(Start());
    const QString styles = wrapper->subStyleSavePath();
    EXPECT_TRUE(styles.endsWith("/plugin/sub_styles"));
    EXPECT_TRUE(QFileInfo(styles).isDir());
}

}  // namespace
