// Subtitle files probed for an import go to the subtitle reader: a cue it cannot read is dropped,
// a file without a readable cue is refused.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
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
#include "subtitle/TextDecoding.h"
#include "support/LogCapture.h"
#include "support/SpawnCapture.h"
#include "support/ScratchDir.h"

namespace {

// The files probed as an import probes them, on its workers with the application's media factory:
// a resource for each file (null where it was refused), in order.
std::vector<std::unique_ptr<Resource>> ProbeForImport(const std::vector<std::string>& paths) {
    ImportWorkerPool pool(MediaFileResourceFactory);
    for (const std::string& path : paths) {
        pool.AddJob(std::make_unique<ImportJob>(nullptr, "", path, "", 0));
    }
    std::vector<std::unique_ptr<Resource>> results;
    EXPECT_TRUE(pool.Start());
    for (const auto& job : pool.Jobs()) {
        EXPECT_TRUE(pool.WaitForJob(*job));
        results.emplace_back(pool.TakeResult(*job));
    }
    pool.Stop();
    return results;
}

}  // namespace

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
    std::vector<std::unique_ptr<Resource>> results = ProbeForImport({twoOfThree, none});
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

namespace {

// The cue texts FFmpeg's own subtitle reader gives a file read in `charset`.
std::vector<std::string> FfmpegCueTexts(const std::string& path, const std::string& charset) {
    const auto out = fwtest::RunCapture({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-sub_charenc",
                                         charset, "-i", path, "-f", "srt", "-"});
    std::vector<std::string> texts;
    std::istringstream lines(out.value_or(""));
    std::string previous;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (previous.find(" --> ") != std::string::npos) {
            texts.push_back(line);
        }
        previous = line;
    }
    return texts;
}

std::string NineCues(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        char times[64];
        std::snprintf(times, sizeof(times), "00:00:%02zu,000 --> 00:00:%02zu,500", 2 * i, 2 * i + 1);
        text += std::to_string(i + 1) + "\r\n" + times + "\r\n" + lines[i] + "\r\n\r\n";
    }
    return text;
}

}  // namespace

// Short subtitle files in the legacy code pages, nine cues of a line each: every one is imported with
// all its cues in the right characters, as FFmpeg reads the file in its set. Where the detector names
// no set (a few words), the file is still read, in the set that reads it best, and the import says
// which set it assumed.
TEST(SubtitleImportTest, FilesInALegacyCodePageAreReadWithTheirCues) {
    InstallSubtitleLibrary();
    ScratchDir files;
    struct Case {
        const char* charset;
        std::vector<std::string> lines;
        const char* assumed = nullptr;  // the detector cannot name the set: the one taken
    };
    const std::vector<Case> cases = {
        {"WINDOWS-1250", {"Dobrý den, jak se máte?", "Žluťoučký kůň úpěl ďábelské ódy.", "Příliš žluťoučký kůň.",
                          "Zażółć gęślą jaźń.", "Łódź jest dużym miastem.", "„Čeština“ je krásný jazyk…",
                          "Řeka teče pod mostem.", "Šťastný nový rok!", "Děkuji, na shledanou."}},
        {"WINDOWS-1251", {"Привет, как дела?", "Съешь же ещё этих мягких булок.", "Да выпей чаю.",
                          "Москва — столица России.", "Я люблю читать книги.", "Сегодня хорошая погода.",
                          "Где находится вокзал?", "Спасибо, до свидания.", "Всё будет хорошо."}},
        {"WINDOWS-1253", {"Καλημέρα, τι κάνεις;", "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία.", "Η Αθήνα είναι πρωτεύουσα.",
                          "Μου αρέσει να διαβάζω.", "Σήμερα ο καιρός είναι καλός.", "Πού είναι ο σταθμός;",
                          "Ευχαριστώ πολύ…", "Καληνύχτα σε όλους.", "Όλα θα πάνε καλά."}},
        {"WINDOWS-1254", {"Günaydın, nasılsın?", "Pijamalı hasta yağız şoföre çabucak güvendi.",
                          "“İstanbul” büyük bir şehir.", "Kitap okumayı seviyorum.", "Bugün hava çok güzel.",
                          "İstasyon nerede?", "Teşekkür ederim…", "İyi geceler.", "Her şey güzel olacak."}},
        {"WINDOWS-1255", {"שלום, מה שלומך?", "דג סקרן שט בים מאוכזב ולפתע מצא חברה.", "ירושלים היא עיר יפה.",
                          "אני אוהב לקרוא ספרים.", "היום מזג האוויר נעים.", "איפה התחנה?", "תודה רבה.",
                          "לילה טוב.", "הכל יהיה בסדר."}},
        {"WINDOWS-1256", {"مرحبا، كيف حالك؟", "نص حكيم له سر قاطع وذو شأن عظيم.", "القاهرة مدينة كبيرة.",
                          "أحب قراءة الكتب.", "الطقس جميل اليوم.", "أين المحطة؟", "شكرا جزيلا.", "تصبح على خير.",
                          "كل شيء سيكون بخير."}},
        {"WINDOWS-1257", {"Labdien, kā jums klājas?", "Įlinkdama fechtuotojo špaga sublykčiojusi.",
                          "„Vilnius“ yra gražus miestas.", "Man patinka skaityti knygas.", "Šiandien oras gražus.",
                          "Kur yra stotis?", "Ačiū labai…", "Labanakt visiems.", "Viskas bus gerai."}},
        {"WINDOWS-1258", {"Xin chào, bạn khỏe không?", "Tôi yêu tiếng Việt.", "Hà Nội là thủ đô.", "Tôi thích đọc sách.",
                          "Hôm nay trời đẹp.", "Nhà ga ở đâu?", "Cảm ơn rất nhiều.", "Chúc ngủ ngon.",
                          "Mọi việc sẽ ổn."}},
        {"WINDOWS-874", {"สวัสดีครับ สบายดีไหม", "ภาษาไทยเป็นภาษาที่สวยงาม", "“กรุงเทพ” เป็นเมืองใหญ่",
                         "ฉันชอบอ่านหนังสือ", "วันนี้อากาศดี…", "สถานีอยู่ที่ไหน", "ขอบคุณมาก", "ราตรีสวัสดิ์",
                         "ทุกอย่างจะดีขึ้น"}},
        // A few letters, the detector names nothing. WINDOWS-1252 (the test's locale is C) does not read
        // these whole: the set that reads them best is taken.
        {"WINDOWS-1251", {"ђ", "Ѓ"}, "WINDOWS-1251"},
        // It reads these whole: they are read in it (the wrong set, there is nothing to tell), not
        // refused, and the import says so.
        {"WINDOWS-1251", {"Съешь ещё", "“Съешь”…"}, "WINDOWS-1252"},
    };
    LogCapture log;
    std::vector<std::string> paths;
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string path = files / ("cues-" + std::to_string(i) + ".srt");
        const std::string bytes = fwtest::EncodeAs(NineCues(cases[i].lines), cases[i].charset);
        ASSERT_FALSE(bytes.empty()) << cases[i].charset;
        ASSERT_TRUE(fwtest::WriteBytes(path, bytes));
        paths.push_back(path);
    }
    std::vector<std::unique_ptr<Resource>> results = ProbeForImport(paths);
    ASSERT_EQ(cases.size(), results.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.charset) + " " + c.lines.front());
        EXPECT_EQ(c.lines, FfmpegCueTexts(paths[i], c.charset)) << "FFmpeg reads the fixture in its set";
        auto* media = dynamic_cast<MediaFileResource*>(results[i].release());
        ASSERT_NE(nullptr, media) << "refused";
        SubtitleFileResource subtitle(nullptr, media, nullptr);
        std::unique_ptr<ObjectAttribute> attribute(subtitle.GetAttribute());
        ASSERT_NE(nullptr, attribute);
        std::unique_ptr<ISubDocumentProperty> document(SubtitleGetDocumentProperty(attribute.get()));
        ASSERT_NE(nullptr, document);
        ASSERT_EQ(static_cast<int>(c.lines.size()), document->nbDialog());
        const bool rightSet = c.assumed == nullptr || std::string(c.assumed) == c.charset;
        for (int k = 0; k < document->nbDialog(); ++k) {
            std::unique_ptr<ISubDialogueProperty> cue(document->getDialogProperty(k));
            if (rightSet) {
                EXPECT_EQ(c.lines[static_cast<size_t>(k)], morvanta::ass::Utf16ToUtf8(cue->text())) << k;
            }
            EXPECT_EQ(2000 * k, cue->startTime()) << k;
        }
        if (c.assumed != nullptr) {
            EXPECT_NE(std::string::npos, media->GetImportNote().find(std::string("read as ") + c.assumed + ","))
                << media->GetImportNote();
        } else {
            EXPECT_EQ("", media->GetImportNote());
        }
    }
}
