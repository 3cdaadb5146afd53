// Subtitle files probed for an import go to the subtitle reader: a cue it cannot read is dropped,
// a file without a readable cue is refused.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/CreateMediaFileResource.h"
#include "app/ImportWorkerPool.h"
#include "resource/SubtitleFileResource.h"
#include "subtitle/ISubDialogueProperty.h"
#include "subtitle/ISubDocumentProperty.h"
#include "subtitle/SubtitleAttribute.h"
#include "subtitle/SubtitleTestSupport.h"
#include "subtitle/subtitle_effect.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"

TEST(SubtitleImportTest, ABadCueIsDroppedAndAFileWithoutReadableCuesIsRefused) {
    InstallSubtitleLibrary();
    ScratchDir files;
    // The media probe refuses the first file outright: its first cue's time line is broken.
    const std::string twoOfThree = files / "two-of-three.srt";
    ASSERT_TRUE(fwtest::WriteBytes(twoOfThree,
                                   "1\n00:00:0x,500 --> 00:00:01,500\nBroken\n\n"
                                   "2\n00:00:02,000 --> 00:00:03,000\nHello\n\n"
                                   "3\n00:00:04,000 --> 00:00:05,250\nWorld\n"));
    const std::string none = files / "none.srt";
    ASSERT_TRUE(fwtest::WriteBytes(none, "1\nnot a time\nBroken\n\n2\n00:00:02 -> 3\nAlso broken\n"));

    // The import's probing side, with the application's media factory.
    LogCapture log;
    ImportWorkerPool pool(MediaFileResourceFactory);
    for (const std::string& path : {twoOfThree, none}) {
        pool.AddJob(std::make_unique<ImportJob>(nullptr, "", path, "", 0));
    }
    ASSERT_TRUE(pool.Start());
    std::vector<std::unique_ptr<Resource>> results;
    for (const auto& job : pool.Jobs()) {
        ASSERT_TRUE(pool.WaitForJob(*job));
        results.emplace_back(pool.TakeResult(*job));
    }
    pool.Stop();
    ASSERT_EQ(2u, results.size());
    EXPECT_EQ(nullptr, results[1]);
    EXPECT_TRUE(log.Has(LOG_WARN, "subtitle file refused, no cue in it can be read: " + none));

    auto* media = dynamic_cast<MediaFileResource*>(results[0].release());
    ASSERT_NE(nullptr, media);
    EXPECT_EQ(MediaFileResource::MEDIA_SUBTITLE, media->GetMediaType());
    SubtitleFileResource subtitle(nullptr, media, nullptr);  // as the import places it
    EXPECT_EQ(twoOfThree, subtitle.GetPath());
    EXPECT_DOUBLE_EQ(5.25, subtitle.GetDuration());  // to the end of the last cue read

    std::unique_ptr<ObjectAttribute> attribute(subtitle.GetAttribute());
    ASSERT_NE(nullptr, attribute);
    EXPECT_DOUBLE_EQ(5.25, dynamic_cast<SubtitleAttribute&>(*attribute).GetDuration());
    std::unique_ptr<ISubDocumentProperty> document(SubtitleGetDocumentProperty(attribute.get()));
    ASSERT_NE(nullptr, document);
    ASSERT_EQ(2, document->nbDialog());
    const std::pair<std::int64_t, std::int64_t> expected[] = {{2000, 3000}, {4000, 5250}};
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<ISubDialogueProperty> cue(document->getDialogProperty(i));
        EXPECT_EQ(expected[i].first, cue->startTime()) << i;
        EXPECT_EQ(expected[i].second, cue->endTime()) << i;
    }
    EXPECT_EQ(u"HelloWorld", SubtitleCurrentContent(attribute.get()));
    EXPECT_TRUE(log.Has(LOG_WARN, "bad timestamp, cue dropped: 00:00:0x,500"));
}
