// The library's open panel over a scratch folder: folders first and then the media files (the
// extension matched without regard to case; other files and names starting with "." left out), a
// folder entered with a double click, with Return or with Select when it alone is chosen, the
// enclosing folder with the up button; a folder that cannot be read is refused and the panel stays
// where it was; Select is enabled only with something to open.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>

#include "library/MediaOpenPanel.h"
#include "support/ScratchDir.h"

namespace fs = std::filesystem;

namespace {

class MediaOpenPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"b folder", "A folder", ".hidden folder"}) {
            fs::create_directories(root / folder);
        }
        for (const char* file : {"b.mp4", "a.MOV", "notes.txt", ".secret.mp4", "A folder/inner.mp4"}) {
            std::ofstream(root / file) << "x";
        }
        fs::create_symlink(root / "b.mp4", root / "link.mp4");
        fs::create_symlink(root / "gone.mp4", root / "dangling.mp4");
        panel.setExtensions({QStringLiteral("mp4"), QStringLiteral("mov")});
        ASSERT_TRUE(panel.setDirectory(Root()));
    }
    QString Root() const { return QString::fromStdString(root.string()); }
    int RowOf(const QString& name) const { return static_cast<int>(panel.listedNames().indexOf(name)); }
    void Choose(const QString& name) {
        const int row = RowOf(name);
        ASSERT_GE(row, 0) << name.toStdString();
        QListWidget* list = panel.fileList();
        list->setCurrentItem(list->item(row), QItemSelectionModel::ClearAndSelect);
    }

    ScratchDir scratch;
    fs::path root = scratch / "media";
    MediaOpenPanel panel;
};

TEST_F(MediaOpenPanelTest, ListsFoldersFirstThenTheMediaFilesOnly) {
    EXPECT_EQ(panel.listedNames(), (QStringList{"A folder", "b folder", "a.MOV", "b.mp4", "dangling.mp4", "link.mp4"}));
    EXPECT_EQ(panel.folderField()->text(), Root());
    EXPECT_FALSE(panel.openButton()->isEnabled()) << "nothing chosen";
    Choose(QStringLiteral("b.mp4"));
    EXPECT_TRUE(panel.openButton()->isEnabled());
    EXPECT_EQ(panel.selectedFiles(), QStringList{Root() + "/b.mp4"});
    // Every row: the files among them, in the list's order; the folders are not opened then.
    panel.fileList()->selectAll();
    EXPECT_EQ(panel.selectedFiles(), (QStringList{Root() + "/a.MOV", Root() + "/b.mp4", Root() + "/dangling.mp4",
                                                  Root() + "/link.mp4"}));
}

TEST_F(MediaOpenPanelTest, FoldersAreEnteredAndLeftAndAnUnreadableOneIsRefused) {
    // A folder chosen alone: Select opens it instead of ending the panel.
    Choose(QStringLiteral("A folder"));
    EXPECT_TRUE(panel.openButton()->isEnabled());
    panel.openButton()->click();
    EXPECT_EQ(panel.directory(), Root() + "/A folder");
    EXPECT_EQ(panel.listedNames(), QStringList{"inner.mp4"});
    EXPECT_EQ(panel.result(), 0) << "the panel did not end";
    panel.upButton()->click();
    EXPECT_EQ(panel.directory(), Root());
    // A double click on a folder's row.
    QListWidget* list = panel.fileList();
    Q_EMIT list->itemDoubleClicked(list->item(RowOf(QStringLiteral("b folder"))));
    EXPECT_EQ(panel.directory(), Root() + "/b folder");
    EXPECT_TRUE(panel.listedNames().isEmpty());
    // A path typed into the folder field.
    panel.folderField()->setText(Root() + "/A folder/");
    Q_EMIT panel.folderField()->returnPressed();
    EXPECT_EQ(panel.directory(), Root() + "/A folder");
    // A folder that is not there, or a file: refused, the panel stays.
    EXPECT_FALSE(panel.setDirectory(Root() + "/nowhere"));
    EXPECT_FALSE(panel.setDirectory(Root() + "/b.mp4"));
    EXPECT_EQ(panel.directory(), Root() + "/A folder");
    panel.folderField()->setText(QStringLiteral("/no/such/folder"));
    Q_EMIT panel.folderField()->returnPressed();
    EXPECT_EQ(panel.directory(), Root() + "/A folder");
    EXPECT_EQ(panel.folderField()->text(), Root() + "/A folder") << "the field shows where the panel is";
    // selectFile goes to the file's own folder.
    EXPECT_TRUE(panel.selectFile(Root() + "/b.mp4"));
    EXPECT_EQ(panel.directory(), Root());
    EXPECT_EQ(panel.selectedFiles(), QStringList{Root() + "/b.mp4"});
    EXPECT_FALSE(panel.selectFile(Root() + "/notes.txt")) << "not listed";
}

}  // namespace
