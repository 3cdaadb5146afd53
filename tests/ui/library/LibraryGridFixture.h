/*
 * Gives library tests a running wrapper and real media files to import. SetUp prepares only the
 * node factory and the media folder, so a test calls StartProject itself before importing. Clip
 * and Picture return paths that can be passed to Import, and Show comes before Centre, which reads
 * item geometry from the grid.
 */
#pragma once
// A library grid over the real engine behind the bridge: a started wrapper with a new project,
// media made with FFmpeg's lavfi in a scratch folder, and imports waited for.

#include <QApplication>

#include <filesystem>
#include <string>

#include "library/AppNodeFactory.h"
#include "library/VEResourceViewController.h"
#include "support/MediaFixtures.h"
#include "ui/bridge/AppWrapperFixture.h"

class LibraryGrid : public AppWrapperFixture {
protected:
    void SetUp() override {
        AppWrapperFixture::SetUp();
        InstallLibraryNodeFactory();
        folder = scratch / "media";
        std::filesystem::create_directories(folder);
    }
    void StartProject() {
        ASSERT_TRUE(Start());
        std::filesystem::create_directories(scratch / "work");
        ASSERT_TRUE(wrapper->newProject({{"name", "Demo"}, {"path", QString::fromStdString(scratch / "work")}}));
        Idle();
    }
    // Blocks until the completion callback sets the flag, or fails after 60000.
    void Import(const QStringList& paths) {
        bool ended = false;
        wrapper->loadMediaFiles(paths, nullptr, false, {}, {}, [&ended] { ended = true; });
        ASSERT_TRUE(SpinUntil([&] { return ended; }, 60000));
        Idle();
    }
    // EXPECT is used because ASSERT cannot return from a non-void function; the path comes back
    // even on failure.
    QString Clip(const std::string& colour) {
        const std::string path = folder + "/" + colour + ".mp4";
        EXPECT_TRUE(fwtest::MakeColourClipWithTone(path, colour, 440, 1.0));
        return QString::fromStdString(path);
    }
    QString Picture(const std::string& name) {
        const std::string path = folder + "/" + name;
        // The name may hold subfolders: "trip/a.png" needs media/trip to exist first.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_TRUE(fwtest::MakePicture(path));
        return QString::fromStdString(path);
    }
    void Show(VEResourceViewController& grid) {
        grid.resize(900, 700);
        grid.show();
        QApplication::processEvents();
    }
    // The point is in viewport coordinates.
    QPoint Centre(VEResourceViewController& grid, CVIndexPath path) {
        return grid.collectionView()->viewportRectForItem(path).center();
    }
    std::string folder;
};


