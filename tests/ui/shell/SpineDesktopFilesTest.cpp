// The desktop files staged with the program: the launcher passes the desktop-file checker and runs
// the program with the chosen files, the MIME package parses and, installed into a private data
// folder, makes a ".fwd" file the project type, and the icon is there.
#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>

#include <filesystem>
#include <fstream>
#include <map>

#include "base/BuildPlace.h"
#include "support/RunTool.h"
#include "support/ScopedEnv.h"
#include "support/ScratchDir.h"
#include "support/SpawnCapture.h"

namespace {

// The staged share folder: next to the staged program's bin folder.
std::filesystem::path StagedShare() {
    return std::filesystem::path(FW_FRAMEWICK_PROGRAM).parent_path().parent_path() / "share";
}

TEST(SpineDesktopFiles, TheLauncherPassesTheChecker) {
    const std::filesystem::path desktop = StagedShare() / "applications/framewick.desktop";
    ASSERT_TRUE(std::filesystem::exists(desktop));
    EXPECT_TRUE(fwtest::RunTool({"desktop-file-validate", desktop.string()}));
    std::map<std::string, std::string> entry;
    std::ifstream lines(desktop);
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos) {
            entry[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    EXPECT_EQ(entry["Exec"], "framewick %F");
    EXPECT_EQ(entry["Categories"], "AudioVideo;Video;AudioVideoEditing;");
    EXPECT_EQ(entry["MimeType"], "application/x-framewick-project;");
    EXPECT_EQ(entry["Icon"], "framewick");
}

TEST(SpineDesktopFiles, TheProjectTypeAndIcon) {
    const std::filesystem::path package = StagedShare() / "mime/packages/framewick.xml";
    QFile file(QString::fromStdString(package.string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QStringList globs;
    QString type;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("mime-type")) {
                type = xml.attributes().value("type").toString();
            } else if (xml.name() == QLatin1String("glob")) {
                globs << xml.attributes().value("pattern").toString();
            }
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(type, "application/x-framewick-project");
    EXPECT_EQ(globs, QStringList{"*.fwd"});
    EXPECT_TRUE(std::filesystem::exists(StagedShare() / "icons/hicolor/scalable/apps/framewick.svg"));

    // Installed into a private data folder, the desktop's look-up names the type of a project file.
    ScratchDir scratch;
    const std::filesystem::path data = scratch / "data";
    std::filesystem::create_directories(data / "mime/packages");
    std::filesystem::copy_file(package, data / "mime/packages/framewick.xml");
    ASSERT_TRUE(fwtest::RunTool({"update-mime-database", (data / "mime").string()}));
    std::ofstream(scratch / "Demo.fwd") << "{}";
    ScopedEnv home("XDG_DATA_HOME", data.c_str());
    ScopedEnv dirs("XDG_DATA_DIRS", "/usr/share");
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", "X-Generic");
    const std::optional<std::string> answer = fwtest::RunCapture({"xdg-mime", "query", "filetype", scratch / "Demo.fwd"});
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(QString::fromStdString(*answer).trimmed(), "application/x-framewick-project");
}

}  // namespace
