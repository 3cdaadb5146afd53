// The library's node model: filtering and sorting, favourites, removal rules, media facts,
// audio-effect panels, thumbnails and folder covers; and the folder operations over the real
// engine behind the bridge.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AudioEffect.h"
#include "AudioEffectInfo.h"
#include "app/CreateMediaFileResource.h"
#include "audioeditor/AudioEffectManage.h"
#include "audioeditor/AudioEffectResource.h"
#include "base/BuildPlace.h"
#include "library/AppNodeFactory.h"
#include "library/AppNodes.h"
#include "model/BlockResource.h"
#include "model/GraphicItemStatus.h"
#include "resource/EffectResource.h"
#include "resource/MediaFileResource.h"
#include "resource/ResourceList.h"
#include "resource/ResourceLists.h"
#include "support/AudioEffectBundles.h"
#include "support/MediaFixtures.h"
#include "support/ScratchDir.h"
#include "support/SolidThumbnail.h"
#include "support/TestItems.h"
#include "ui/library/LibraryDoubles.h"
#include "ui/bridge/AppWrapperFixture.h"
#include "util/NotificationCenter.h"
#include "util/DragTypes.h"

namespace fs = std::filesystem;

namespace {

// Whether a pixel is mostly of one primary (shadows may darken it).
bool Mostly(QRgb pixel, char primary) {
    // The thirds are integer divisions taken from the dominant channel, so the test scales with
    // brightness: (220, 0, 0) passes 'r' because 0 < 73, and a shaded (110, 20, 20) still passes
    // because 20 < 36. Yellow (220, 220, 0) passes for no primary, since neither strong channel is
    // below a third of the other.
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    switch (primary) {
    case 'r':
        return r > 100 && g < r / 3 && b < r / 3;
    case 'g':
        return g > 100 && r < g / 3 && b < g / 3;
    case 'b':
        return b > 100 && r < b / 3 && g < b / 3;
    default:
        return false;
    }
}

// The node works on the caller's resource through a raw pointer, so the resource has to outlive
// the node. The result can be null, as it is for a hidden resource, so callers that dereference it
// at once must pass a visible one.
std::shared_ptr<AppMediaBase> Leaf(LibraryNodeClass nodeClass, Resource* resource) {
    return MakeLibraryLeaf(nodeClass, resource);
}

// Flattening to names lets one comparison check content, length and order together.
QStringList Names(const LibraryNodeList& nodes) {
    QStringList names;
    for (const auto& node : nodes) {
        names << node->name();
    }
    return names;
}

// The fixture owns the media resources while the test bodies hold the nodes. Locals of a body are
// destroyed before fixture members, so the nodes go before the resources they point at.
class LibraryNodes : public ::testing::Test {
protected:
    // The identifier is built before the push, so the files of one test are u0, u1, u2 and stay
    // distinct. The title is a full path, of which the node's name shows only the last part:
    // "/m/Banana.mp4" reads "Banana.mp4".
    std::shared_ptr<ILibraryNode> File(const std::string& title, double seconds) {
        files.push_back(std::make_unique<TestMediaFile>("u" + std::to_string(files.size()), title, seconds));
        return Leaf(LibraryNodeClass::Media, files.back().get())->asLibraryNode();
    }
    // Held by pointer because the vector may reallocate as files are added: the pointers move, but
    // the resources keep the addresses their nodes know.
    std::vector<std::unique_ptr<TestMediaFile>> files;
};

// Sort key 0 is the name without regard to case, 1 the length in whole seconds, 2 the creation
// date. A case-sensitive name sort would put "Banana" before "apple", since capitals come first in
// ASCII.
TEST_F(LibraryNodes, FilterAndSortByOneKey) {
    auto banana = File("/m/Banana.mp4", 10.9);
    auto apple = File("/m/apple.mp4", 10.2);
    auto odd = File("/m/a.*[.mp4", 30);
    AppMediaGroup group(nullptr, QStringLiteral("Video"), {banana, apple, odd});
    // Dates are set by hand and run against the order of insertion (200, 100, 50 for banana,
    // apple, odd), so the expected ascending list cannot come from leaving the group unsorted.
    AppNode(apple)->setCreatedDate(QDateTime::fromSecsSinceEpoch(100));
    AppNode(banana)->setCreatedDate(QDateTime::fromSecsSinceEpoch(200));
    AppNode(odd)->setCreatedDate(QDateTime::fromSecsSinceEpoch(50));
    struct Case {
        QString keyword;
        int sort;
        bool ascend;
        QStringList expected;
    } cases[] = {
        {"", 0, true, {"a.*[.mp4", "apple.mp4", "Banana.mp4"}},
        {"", 0, false, {"Banana.mp4", "apple.mp4", "a.*[.mp4"}},
        {"", 1, true, {"Banana.mp4", "apple.mp4", "a.*[.mp4"}},  // 10 s and 10 s: equal, order kept
        {"", 1, false, {"a.*[.mp4", "Banana.mp4", "apple.mp4"}},
        {"", 2, true, {"a.*[.mp4", "apple.mp4", "Banana.mp4"}},
        {"AN", 0, true, {"Banana.mp4"}},
        {"a.*[", 0, true, {"a.*[.mp4"}},  // literal, not a pattern
        {"zzz", 0, true, {}},
    };
    // One group runs through all the cases, so every filter has to start again from the full list:
    // "AN" leaves only Banana.mp4, yet the next keyword must find a.*[.mp4.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword.toStdString() + " sort " + std::to_string(c.sort));
        group.filter(c.keyword, c.sort, c.ascend);
        EXPECT_EQ(c.expected, Names(group.contents()));
    }
    EXPECT_EQ(3, group.medias().size());  // the full list never changes order
    // The last case matched nothing and emptied the shown list, which is why the stored list is
    // checked at this point.
    EXPECT_EQ(banana, group.medias()[0]);
}

// A library made at once (a project opening) dates its nodes within the same millisecond: newest
// first still shows them in reverse of the order they were made in, the order the project stores,
// as the import showed them.
TEST_F(LibraryNodes, NodesDatedAlikeSortByTheOrderTheyWereMade) {
    auto a = File("/m/A.mp4", 1);
    auto b = File("/m/B.mp4", 1);
    auto c = File("/m/C.mp4", 1);
    // One explicit date for all three makes the tie certain, instead of depending on how fast the
    // nodes happen to be created.
    const QDateTime same = QDateTime::fromSecsSinceEpoch(1000);
    for (const auto& node : {a, b, c}) {
        AppNode(node)->setCreatedDate(same);
    }
    AppMediaGroup group(nullptr, QStringLiteral("Video"), {a, b, c});
    // Descending date order reverses ties as well. This differs from sorting by length, where
    // equal lengths keep their stored order in both directions, so the two keys cannot share one
    // tie rule.
    group.filter(QString(), 2, false);
    EXPECT_EQ(QStringList({"C.mp4", "B.mp4", "A.mp4"}), Names(group.contents()));
    group.filter(QString(), 2, true);
    EXPECT_EQ(QStringList({"A.mp4", "B.mp4", "C.mp4"}), Names(group.contents()));
}

TEST_F(LibraryNodes, AddingAndRemovingResetTheShownList) {
    auto banana = File("/m/Banana.mp4", 1);
    auto apple = File("/m/apple.mp4", 2);
    AppMediaGroup group(nullptr, QStringLiteral("Video"), {banana, apple});
    // The filter narrows the shown list to one entry, which makes any later reset visible as a
    // change in the count.
    group.filter(QStringLiteral("apple"), 0, true);
    ASSERT_EQ(1, group.contents().size());
    // A null node is ignored before anything else happens: the filtered list keeps its single
    // entry instead of being reset.
    group.addContentsObject(nullptr);
    EXPECT_EQ(1, group.contents().size());
    auto cherry = File("/m/cherry.mp4", 3);
    group.addContentsObject(cherry);
    // After a real addition the shown list is the stored list again, unfiltered and unsorted, so
    // Banana comes before apple as it was inserted.
    EXPECT_EQ((QStringList{"Banana.mp4", "apple.mp4", "cherry.mp4"}), Names(group.contents()));
    group.filter(QStringLiteral("apple"), 0, true);
    TestMediaFile stranger("x", "/m/x.mp4", 1);
    // Removing a resource that the group does not hold returns null but still resets the shown
    // list, hence three entries on the next check although the filter had left one.
    EXPECT_EQ(nullptr, group.removeContentCResource(&stranger));
    EXPECT_EQ(3, group.contents().size());
    // Removal looks the node up by its resource and hands back the very node that was stored, so
    // the caller can go on using it.
    EXPECT_EQ(banana, group.removeContentCResource(banana->c_resource()));
    EXPECT_EQ((QStringList{"apple.mp4", "cherry.mp4"}), Names(group.contents()));
    group.clearAllContent();
    EXPECT_TRUE(group.medias().isEmpty());
    EXPECT_TRUE(group.contents().isEmpty());
}

TEST_F(LibraryNodes, FavouritesJoinOnceAndPostTheirGroup) {
    // Senders are kept as bare pointers, in order of arrival, because the test needs to tell which
    // group was announced and also see a null sender.
    std::vector<QObject*> objects;
    auto connection = QObject::connect(&NotificationCenter::defaultCenter(), &NotificationCenter::posted,
                                       [&objects](const QString& name, QObject* sender, const QVariantMap&) {
                                           if (name == QLatin1String("AVAddRemove")) {
                                               objects.push_back(sender);
                                           }
                                       });
    auto favourites = std::make_shared<AppMediaGroup>(nullptr, QStringLiteral("Favorite"), LibraryNodeList());
    auto node = File("/m/a.mp4", 1);
    node->setFavoriteGroup(favourites);
    node->setFavorite(true);
    // Setting the same state again must neither add a second entry nor post again; a repeat that
    // posted would put a fourth sender in the list compared below.
    node->setFavorite(true);
    ASSERT_EQ(1, favourites->medias().size());
    EXPECT_EQ(node, favourites->medias()[0]);
    EXPECT_TRUE(favourites->contents().isEmpty());  // the live list only
    node->setFavorite(false);
    EXPECT_TRUE(favourites->medias().isEmpty());
    // This node has no favourites group. The flag is still stored and the notification still goes
    // out, with a null sender.
    auto loner = File("/m/b.mp4", 1);
    loner->setFavorite(true);
    // The lambda writes to a local vector through a reference, and the centre it is connected to
    // outlives this test, so the connection has to be cut before the vector goes.
    QObject::disconnect(connection);
    // Three posts from four changes of state asked for on two nodes: added, removed, and the node
    // without a group. The repeated call contributes none.
    EXPECT_EQ((std::vector<QObject*>{favourites.get(), favourites.get(), nullptr}), objects);
    EXPECT_TRUE(AppNode(loner)->favorite());
}

// A resource counts as used when a block that refers to it sits on a track. The cases separate
// that from a mere reference, and apply the same rule to folders through what they contain.
TEST_F(LibraryNodes, RemovalRules) {
    TestItem timeline;
    auto* track = new TestTrack();
    timeline.AddChild(track);
    TestMediaFile onTrack("1", "/m/1.mp4", 1), offTrack("2", "/m/2.mp4", 1), loose("3", "/m/3.mp4", 1);
    auto* used = new TestResourceBlock(&onTrack);
    track->AddChild(used);
    // This block refers to its file but has no parent, so the reference alone must not prevent
    // removal.
    TestResourceBlock stray(&offTrack);
    auto effect = std::make_unique<FakeEffect>("fx");
    struct Case {
        const char* what;
        std::shared_ptr<AppNodeBase> node;
        bool removable;
    };
    ResourceList withUsed, empty;
    withUsed.AddChild(new TestMediaFile("4", "/m/4.mp4", 1));
    // The folder's list holds this file, and the block added below puts it on the track. The
    // folder node itself is built with no child nodes, so its refusal has to come from the
    // resources in the list.
    auto* inFolder = dynamic_cast<Resource*>(withUsed.GetChild(0));
    auto* folderBlock = new TestResourceBlock(inFolder);
    track->AddChild(folderBlock);
    const Case cases[] = {
        {"used on a track", Leaf(LibraryNodeClass::Media, &onTrack), false},
        {"referenced off-track only", Leaf(LibraryNodeClass::Media, &offTrack), true},
        {"unreferenced", Leaf(LibraryNodeClass::Image, &loose), true},
        {"folder with a used file", AppMediaFolder::make(&withUsed, {}), false},
        {"empty folder", AppMediaFolder::make(&empty, {}), true},
        {"effect leaf", Leaf(LibraryNodeClass::VideoEffect, effect.get()), false},
    };
    for (const Case& c : cases) {
        // Stops at a null node before canRemove() is called on it.
        ASSERT_TRUE(c.node) << c.what;
        EXPECT_EQ(c.removable, c.node->canRemove()) << c.what;
    }
    EXPECT_EQ(nullptr, AppMediaFolder::make(nullptr, {}));
    // The timeline is declared first and therefore destroyed last, after the files. Both blocks
    // are taken off and deleted here, or they would outlive the resources they refer to.
    track->RemoveChild(used);
    delete used;
    track->RemoveChild(folderBlock);
    delete folderBlock;
}

TEST_F(LibraryNodes, HiddenResourcesGetNoNodeAndFlagsLiveInTheResource) {
    TestMediaFile file("1", "/m/1.mp4", 1);
    file.SetStatusFlag(GIS_HIDDEN);
    EXPECT_EQ(nullptr, Leaf(LibraryNodeClass::Media, &file));
    // The flag must be cleared first, because the factory gives no node for a hidden resource and
    // the lines below dereference the result.
    file.ClearStatusFlag(GIS_HIDDEN);
    auto node = Leaf(LibraryNodeClass::Audio, &file);
    // The node writes the mark to its resource and keeps no copy that matters, so it survives when
    // the tree of nodes is thrown away and built again.
    node->setNewcome(true);
    EXPECT_TRUE(file.HasStatusFlag(AppNodeBase::kNewcomeFlag));
    EXPECT_TRUE(Leaf(LibraryNodeClass::Audio, &file)->newcome());  // a rebuilt node sees it
    EXPECT_FALSE(node->voiceMemo());
    // The opposite direction: the flag is set on the resource directly, and a node that already
    // exists reports it at its next query.
    file.SetStatusFlag(AppNodeBase::kVoiceMemoFlag);
    EXPECT_TRUE(node->voiceMemo());
    EXPECT_EQ(QStringLiteral("1"), node->asLibraryNode()->UUID());
}

// The drag type follows the node class and not the resource behind it: the same file gives four
// different types, and the same effect gives different answers for a video effect and a
// transition.
TEST_F(LibraryNodes, DragTypes) {
    TestMediaFile file("1", "/m/1.mp4", 1);
    FakeEffect effect("fx");
    ResourceList list;
    const std::pair<std::shared_ptr<AppNodeBase>, QString> cases[] = {
        {Leaf(LibraryNodeClass::Media, &file), QString(kVideoDragType)},
        {Leaf(LibraryNodeClass::Image, &file), QString(kImageDragType)},
        {Leaf(LibraryNodeClass::Audio, &file), QString(kAudioDragType)},
        {Leaf(LibraryNodeClass::Subtitle, &file), QString(kTextTitleDragType)},
        {Leaf(LibraryNodeClass::VideoEffect, &effect), QString(kVideoEffectDragType)},
        {Leaf(LibraryNodeClass::VideoTransition, &effect), QString(kTransitionDragType)},
        {Leaf(LibraryNodeClass::AudioEffect, &effect), ""},
        {Leaf(LibraryNodeClass::TextEffect, &effect), ""},  // no text-effect configuration
        {AppMediaFolder::make(&list, {}), QString(kFolderDragType)},
        {std::make_shared<AppMediaGroup>(nullptr, "G", LibraryNodeList()), ""},
    };
    for (const auto& [node, type] : cases) {
        EXPECT_EQ(type, node->dragURI());
    }
}

TEST(LibraryMediaFacts, ProbedClipAndTrackLessResource) {
    ScratchDir scratch;
    const std::string path = scratch / "red.mp4";
    // A one-second red clip with a 440 Hz tone gives the engine both a picture and a sound track
    // to probe, so each fact below has a real source.
    ASSERT_TRUE(fwtest::MakeColourClipWithTone(path, "red", 440, 1.0));
    std::unique_ptr<MediaFileResource> resource(CreateMediaFileResource(nullptr, path.c_str(), nullptr));
    ASSERT_NE(nullptr, resource);
    auto node = std::dynamic_pointer_cast<AppMediaNode>(MakeLibraryLeaf(LibraryNodeClass::Media, resource.get()));
    ASSERT_TRUE(node);
    EXPECT_EQ(QSizeF(320, 240), node->resolution());
    EXPECT_DOUBLE_EQ(25.0, node->framerate());
    EXPECT_EQ(2, node->channels());
    EXPECT_EQ(resource->GetBastAudioTrack()->GetBitrate(), node->audioBitrate());
    // The equality above would also hold if both sides were zero; this lower bound rules that out.
    EXPECT_GT(node->audioBitrate(), 30000);
    EXPECT_EQ(QString::fromStdString(path), node->filePath());
    EXPECT_EQ(QFileInfo(QString::fromStdString(resource->GetTitle())).fileName(), node->name());
    EXPECT_FALSE(node->name().isEmpty());
    // The engine's thumbnail, in the clip's colour, with its length.
    const QImage thumb = node->thumb();
    ASSERT_FALSE(thumb.isNull());
    // The sample lies in the middle, five rows above the bottom edge, away from the length label
    // in the upper left corner. Limits replace an exact colour because encoding shifts it a
    // little.
    EXPECT_GT(qRed(thumb.pixel(thumb.width() / 2, thumb.height() - 5)), 200);
    EXPECT_LT(qGreen(thumb.pixel(thumb.width() / 2, thumb.height() - 5)), 40);

    // This resource has no tracks to ask. Each fact must then answer zero instead of reaching
    // through a null track.
    TestMediaFile bare("b", "/m/b.mp4", 1);
    auto empty = std::dynamic_pointer_cast<AppMediaNode>(MakeLibraryLeaf(LibraryNodeClass::Media, &bare));
    EXPECT_EQ(QSizeF(0, 0), empty->resolution());
    EXPECT_EQ(0.0, empty->framerate());
    EXPECT_EQ(0, empty->channels());
    EXPECT_EQ(0, empty->audioBitrate());
}

// ---- thumbnails and covers ----

TEST(LibraryThumbnails, LengthLabels) {
    // Fractions are cut off, not rounded: 3725.9 becomes 3725 = 1 h + 2 min + 5 s, shown as
    // "1:02:05". The hour part appears from 3600 on, and from there the minutes take two digits.
    EXPECT_EQ(QStringLiteral("0:59"), ThumbnailLengthText(59));
    EXPECT_EQ(QStringLiteral("1:00:00"), ThumbnailLengthText(3600));
    EXPECT_EQ(QStringLiteral("1:02:05"), ThumbnailLengthText(3725.9));
    EXPECT_EQ(QStringLiteral("0:03"), ThumbnailLengthText(3.4));
}

// Whether the label area (5, 3 to 60, 30) holds light pixels.
bool HasLightLabel(const QImage& image) {
    // Both upper bounds are clamped to the image, so small thumbnails are not read outside their
    // pixels. All three channels must exceed 150, which the plain blue (0, 0, 200) used below
    // fails on red and green.
    for (int y = 3; y < std::min(30, image.height()); ++y) {
        for (int x = 5; x < std::min(60, image.width()); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 150 && qGreen(p) > 150 && qBlue(p) > 150) {
                return true;
            }
        }
    }
    return false;
}

TEST(LibraryThumbnails, DecodedLaterStampedUnlessPictureOrTooNarrow) {
    TestMediaFile video("v", "/m/v.mp4", 3.5);
    auto node = MakeLibraryLeaf(LibraryNodeClass::Media, &video);
    // An empty answer must not be remembered, or the node would stay blank after the decoder
    // delivers the picture.
    EXPECT_TRUE(node->thumb().isNull());  // not decoded yet
    video.thumbnail = std::make_unique<SolidThumbnail>(160, 90, qRgb(0, 0, 200));
    const QImage thumb = node->thumb();
    ASSERT_EQ(QSize(160, 90), thumb.size());
    EXPECT_TRUE(HasLightLabel(thumb));
    // The label touches its own corner only; the picture near the opposite corner keeps its exact
    // colour.
    EXPECT_EQ(qRgb(0, 0, 200), thumb.pixel(150, 80));
    // With the source gone, an equal image can only come from the node's own copy.
    video.thumbnail.reset();
    EXPECT_EQ(thumb, node->thumb());  // kept for the node's life

    // The resource has a length of five seconds, yet a picture node shows no label: the node class
    // decides this, not the length.
    TestMediaFile picture("p", "/m/p.png", 5);
    picture.thumbnail = std::make_unique<SolidThumbnail>(160, 90, qRgb(0, 0, 200));
    EXPECT_FALSE(HasLightLabel(MakeLibraryLeaf(LibraryNodeClass::Image, &picture)->thumb()));

    // 3725 seconds would need the long label "1:02:05" on a tile just 40 pixels wide.
    TestMediaFile narrow("n", "/m/n.mp4", 3725);
    narrow.thumbnail = std::make_unique<SolidThumbnail>(40, 90, qRgb(0, 0, 200));
    const QImage small = MakeLibraryLeaf(LibraryNodeClass::Media, &narrow)->thumb();
    // Row 15 crosses the middle of the label area, so even a clipped label or its backing would
    // change at least one of these pixels.
    for (int x = 0; x < 40; ++x) {
        ASSERT_EQ(qRgb(0, 0, 200), small.pixel(x, 15)) << x;  // no label at all
    }
}

// Pictures with transparency as picture programs write them (straight alpha in RGBA and 16-bit
// RGBA, a palette with a transparent entry, grey with alpha; transparent pixels black or holding
// a colour), probed by the engine and shown on the library tile: FFmpeg's own decoding of each file
// says what every sampled pixel is; an opaque one shows its colour, a transparent one the
// checkerboard (a light or dark grey), never black and never the colour hidden under it.
TEST(LibraryThumbnails, PicturesWithTransparencyShowOverTheCheckerboard) {
    ScratchDir scratch;
    // 240 x 160, an opaque rectangle from (60, 40) to (180, 120) on a transparent field.
    const std::string inside = "between(X,60,180)*between(Y,40,120)";
    struct Shape {
        const char* name;
        std::string source;   // lavfi picture (RGBA)
        std::string convert;  // how the file is written from it
    };
    // Transparent pixels are black here, so a tile that ignored alpha would show a black field
    // around the rectangle.
    const std::string yellowOnClear = "color=c=black:s=240x160:d=0.04,format=rgba,geq=r='if(" + inside + ",255,0)':g='if(" +
                                      inside + ",255,0)':b=0:a='if(" + inside + ",255,0)'";
    // Green is 255 everywhere, also where alpha is 0. Ignoring alpha would therefore show a green
    // field, while inside the rectangle the colour is still yellow.
    const std::string yellowOnHiddenGreen = "color=c=black:s=240x160:d=0.04,format=rgba,geq=r='if(" + inside +
                                            ",255,0)':g=255:b=0:a='if(" + inside + ",255,0)'";
    // The formats do not all keep the source colours (ya8 turns yellow into a grey), which is why
    // the expected values are read back from each written file instead of being taken from the
    // formulas.
    const std::vector<Shape> shapes = {
        {"rgba.png", yellowOnClear, "format=rgba"},
        {"hidden-green.png", yellowOnHiddenGreen, "format=rgba"},
        {"rgba64.png", yellowOnHiddenGreen, "format=rgba64be"},
        {"grey-alpha.png", yellowOnClear, "format=ya8"},
        {"palette.png", yellowOnHiddenGreen,
         "split[a][b];[a]palettegen=reserve_transparent=1[p];[b][p]paletteuse=alpha_threshold=128"},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const std::string path = scratch / shape.name;
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", shape.source, "-vf", shape.convert, "-frames:v", "1", path}));
        // The independent reading: FFmpeg's decoder to straight RGBA.
        const std::string raw = scratch / (std::string(shape.name) + ".rgba");
        ASSERT_TRUE(fwtest::RunFfmpeg({"-i", path, "-pix_fmt", "rgba", "-f", "rawvideo", raw}));
        std::string pixels;
        {
            std::ifstream in(raw, std::ios::binary);
            pixels.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // 240 x 160 pixels of four bytes are 153600 bytes. The pointer arithmetic below relies on
        // exactly this size.
        ASSERT_EQ(pixels.size(), 240u * 160u * 4u);

        std::unique_ptr<MediaFileResource> resource(CreateMediaFileResource(nullptr, path.c_str(), nullptr));
        ASSERT_NE(nullptr, resource);
        const QImage tile = MakeLibraryLeaf(LibraryNodeClass::Image, resource.get())->thumb();
        ASSERT_EQ(tile.size(), QSize(300, 200));  // the cover box at the picture's own aspect
        int clear = 0;
        int solid = 0;
        // Samples start at 6 and give 14 rows by 18 columns, spread over the field and the
        // rectangle.
        for (int y = 6; y < 160; y += 11) {
            for (int x = 6; x < 240; x += 13) {
                if (std::abs(x - 60) < 3 || std::abs(x - 180) < 3 || std::abs(y - 40) < 3 || std::abs(y - 120) < 3) {
                    continue;  // edges blend in the scaling
                }
                // Rows are packed without padding, four bytes a pixel. Sample (71, 50) starts at
                // byte (50 * 240 + 71) * 4 = 48284 and is compared with tile pixel (88, 62), since
                // 300 / 240 = 200 / 160 = 1.25 and the fraction is dropped.
                const auto* p = reinterpret_cast<const unsigned char*>(pixels.data()) + (y * 240 + x) * 4;
                const QColor shown = tile.pixelColor(static_cast<int>(x * 1.25), static_cast<int>(y * 1.25));
                if (p[3] == 255) {
                    ++solid;
                    EXPECT_NEAR(shown.red(), p[0], 12) << x << "," << y;
                    EXPECT_NEAR(shown.green(), p[1], 12) << x << "," << y;
                    EXPECT_NEAR(shown.blue(), p[2], 12) << x << "," << y;
                } else if (p[3] == 0) {
                    ++clear;
                    // A checkerboard pixel has nearly equal channels and a red value near 156 or
                    // 108. Black fails the second condition, and the hidden green fails the first.
                    const bool grey = std::abs(shown.red() - shown.green()) <= 4 && std::abs(shown.green() - shown.blue()) <= 4;
                    const bool checker = std::abs(shown.red() - 0x9c) <= 6 || std::abs(shown.red() - 0x6c) <= 6;
                    EXPECT_TRUE(grey && checker) << x << "," << y << " shows " << shown.name().toStdString();
                }
            }
        }
        // Without these counts the test would pass if no sample reached one of the two branches.
        EXPECT_GT(clear, 20);
        EXPECT_GT(solid, 20);
    }
}

TEST(LibraryThumbnails, CoverTiles) {
    // However many pictures the folder has, three tiles are the limit. Portrait tiles are 35 x 50
    // and each one moves 15 to the left at the same height: x = 50, 35, 20.
    const auto portrait = FolderCoverTiles(3, 5);
    ASSERT_EQ(3u, portrait.size());
    EXPECT_EQ(QRectF(50, 5, 35, 50), portrait[0]);
    EXPECT_EQ(QRectF(35, 5, 35, 50), portrait[1]);
    EXPECT_EQ(QRectF(20, 5, 35, 50), portrait[2]);
    // Landscape tiles are 78 x 40 and step 8 to the left and 6 up, as y counts from the lower
    // edge: (20, 5), (12, 11), (4, 17).
    const auto landscape = FolderCoverTiles(1, 3);
    EXPECT_EQ(QRectF(20, 5, 78, 40), landscape[0]);
    EXPECT_EQ(QRectF(12, 11, 78, 40), landscape[1]);
    EXPECT_EQ(QRectF(4, 17, 78, 40), landscape[2]);
    EXPECT_EQ(1u, FolderCoverTiles(1, 1).size());
    EXPECT_TRUE(FolderCoverTiles(1, 0).empty());
}

TEST(LibraryThumbnails, FolderCoverDrawsUpToThreeTilesAndRedrawsByTheRule) {
    // The first three are the primaries that Mostly() can tell apart. Yellow and cyan pass for
    // none of them, so a fourth or fifth picture drawn by mistake would not be taken for an
    // expected tile.
    const QRgb colours[] = {qRgb(220, 0, 0), qRgb(0, 220, 0), qRgb(0, 0, 220), qRgb(220, 220, 0), qRgb(0, 220, 220)};
    static_assert(std::size(colours) == 5);
    std::vector<std::unique_ptr<TestMediaFile>> files;
    LibraryNodeList nodes;
    for (int i = 0; i < 5; ++i) {
        files.push_back(std::make_unique<TestMediaFile>(std::to_string(i), "/m/" + std::to_string(i) + ".png", 5));
        files.back()->thumbnail = std::make_unique<SolidThumbnail>(160, 90, colours[i]);
        nodes.push_back(MakeLibraryLeaf(LibraryNodeClass::Image, files.back().get())->asLibraryNode());
    }
    ResourceList list;  // landscape
    auto folder = AppMediaFolder::make(&list, nodes);
    QImage cover = folder->thumb();
    ASSERT_EQ(QSize(100, 60), cover.size());
    // Tile 0 at (20, 5) 78x40 lower-left: top-left rows 15..55; tile 2 covers its left part.
    EXPECT_TRUE(Mostly(cover.pixel(95, 52), 'r'));
    EXPECT_TRUE(Mostly(cover.pixel(14, 45), 'g'));  // tile 1 shows below tile 2
    // All three tiles cover (40, 20), so blue here shows that later tiles are drawn over earlier
    // ones.
    EXPECT_TRUE(Mostly(cover.pixel(40, 20), 'b'));
    EXPECT_EQ(0, qAlpha(cover.pixel(99, 1)));  // outside every tile and shadow
    // A fourth node keeps the cover; the cached one is drawn from the first three only.
    EXPECT_TRUE(folder->hasCover());
    // Removal is judged by the count that remains: with three or more left the cover is kept, with
    // fewer it is dropped. Going from 5 to 4 to 3 keeps it, and from 3 to 2 does not.
    folder->removeContentCResource(files[4].get());
    EXPECT_TRUE(folder->hasCover());  // four left
    folder->removeContentCResource(files[3].get());
    EXPECT_TRUE(folder->hasCover());  // three left
    folder->removeContentCResource(files[2].get());
    EXPECT_FALSE(folder->hasCover());  // two left: redrawn on the next request
    cover = folder->thumb();
    EXPECT_TRUE(Mostly(cover.pixel(14, 45), 'g'));
    EXPECT_FALSE(Mostly(cover.pixel(40, 20), 'b'));
    // With the blue picture gone, tile 1 is the topmost at this point.
    EXPECT_TRUE(Mostly(cover.pixel(40, 20), 'g'));
    // Adding follows the count after the addition: the third picture needs a tile of its own and
    // drops the cover, while a fourth would not be drawn.
    folder->addContentsObject(nodes[4]);
    EXPECT_FALSE(folder->hasCover());  // three: redrawn
    // Called for its effect: it draws and stores a cover, so the next check can tell a kept cover
    // from one that was never made.
    folder->thumb();
    folder->addContentsObject(nodes[3]);
    EXPECT_TRUE(folder->hasCover());  // a fourth keeps it

    // An aspect value of 3 selects the portrait layout; the list built without an argument above
    // was laid out as landscape.
    ResourceList portraitList(3);
    auto portrait = AppMediaFolder::make(&portraitList, {nodes[0]});
    const QImage one = portrait->thumb();
    // One portrait tile at x 50..85, y 5..55 (lower-left), so rows 5..55 from the top.
    EXPECT_TRUE(Mostly(one.pixel(67, 30), 'r'));
    // x = 30 is where a third portrait tile (20..55) would lie. With one picture it stays almost
    // transparent, with some room for a shadow.
    EXPECT_LT(qAlpha(one.pixel(30, 30)), 40);
}

// ---- audio effects over a real plug-in ----

TEST(LibraryAudioEffects, NamesIconsAndPanelsOwningTheirEffect) {
    ScratchDir dir;
    CopyAudioBundles(FW_AUDIO_BUNDLE_DIR, dir.path(), {"Sonatempo", "Sonabase"});
    // The host is declared before the resources and the node, so on leaving the scope it is
    // destroyed after them.
    AudioEffectManage host;
    std::map<std::string, std::unique_ptr<AudioEffectResource>> byId;
    ASSERT_TRUE(LoadAudioEffectResources(host, dir.path(), byId));
    // The loader keys its results by identifier; this second index finds them by title and owns
    // nothing, so byId has to stay alive while it is used.
    std::map<std::string, AudioEffectResource*> resources;
    for (const auto& [id, resource] : byId) {
        resources[resource->GetTitle()] = resource.get();
    }
    ASSERT_TRUE(resources.contains("Speed Change"));
    AudioEffectResource* tempo = resources.at("Speed Change");
    auto node = std::dynamic_pointer_cast<AppAudioEffectNode>(MakeLibraryLeaf(LibraryNodeClass::AudioEffect, tempo));
    ASSERT_TRUE(node);
    EXPECT_EQ(QStringLiteral("Speed Change"), node->name());
    EXPECT_EQ(0, node->duration());
    EXPECT_FALSE(node->canRemove());
    // The picture comes from the resource for the same state number. States outside the range,
    // such as 3 and -1, give a null string instead of an error.
    EXPECT_EQ(QString::fromStdString(tempo->getEffectPicture(1)), node->iconOfState(1));
    EXPECT_FALSE(node->iconOfState(1).isEmpty());
    EXPECT_TRUE(node->iconOfState(3).isNull());
    EXPECT_TRUE(node->iconOfState(-1).isNull());
    if (resources.contains("Noise")) {
        EXPECT_EQ(QStringLiteral("NoiseA"),
                  MakeLibraryLeaf(LibraryNodeClass::AudioEffect, resources.at("Noise"))->asLibraryNode()->name());
    }
    // The title "Noise" is shown as "NoiseA". The fake effect checks this mapping even when the
    // loaded bundles contain no effect of that title.
    FakeEffect noise("n");
    noise.SetTitle("Noise");
    EXPECT_EQ(QStringLiteral("NoiseA"), MakeLibraryLeaf(LibraryNodeClass::AudioEffect, &noise)->asLibraryNode()->name());

    // The effect is created together with its panel, so a node that has not been asked for a panel
    // holds none.
    EXPECT_EQ(nullptr, node->c_effect());
    QWidget* first = node->audioConfViewController();
    ASSERT_NE(nullptr, first);
    // The weak pointer watches the first effect without keeping it alive, so it can show who else
    // still holds it.
    std::weak_ptr<AudioEffect> firstEffect = node->c_effect();
    std::shared_ptr<AudioEffect> held = node->c_effect();  // as a preview would hold it
    // A second request replaces both panel and effect: effectVC() then answers the new panel, and
    // c_effect() differs from the one held.
    QWidget* second = node->audioConfViewController();
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(second, node->effectVC());
    EXPECT_NE(held, node->c_effect());
    EXPECT_FALSE(firstEffect.expired());  // still held: not freed under the preview
    // Dropping the last outside reference frees the first effect at once, which shows that the
    // node kept no hidden reference to it.
    held.reset();
    EXPECT_TRUE(firstEffect.expired());
    node.reset();  // panel and effect go before the plug-in libraries close
}

// ---- folder operations over the real engine ----

class LibraryFolders : public AppWrapperFixture {
protected:
    void SetUp() override {
        // The base fixture is set up first; the factory must be in place before the bridge builds
        // any nodes, because the casts in Pictures() and FolderAt() expect the application's own
        // classes.
        AppWrapperFixture::SetUp();
        InstallLibraryNodeFactory();
    }
    void Import(const std::vector<std::string>& names) {
        QStringList list;
        for (const std::string& name : names) {
            const std::string path = scratch / ("media/" + name);
            fs::create_directories(fs::path(path).parent_path());
            ASSERT_TRUE(fwtest::MakePicture(path));
            list << QString::fromStdString(path);
        }
        // The import reports its end through a callback, so the helper runs the event loop until
        // the flag is set, for up to 60 seconds.
        bool ended = false;
        wrapper->loadMediaFiles(list, nullptr, false, {}, {}, [&ended] { ended = true; });
        ASSERT_TRUE(SpinUntil([&] { return ended; }, 60000));
        Idle();
    }
    std::shared_ptr<AppMediaGroup> Pictures() const {
        // Asked of the bridge each time and not stored, since the tree is rebuilt after changes
        // and an older group would show the former state.
        return std::dynamic_pointer_cast<AppMediaGroup>(wrapper->pictureGroup());
    }
    std::shared_ptr<AppMediaFolder> FolderAt(int index) const {
        // value() gives a null pointer for an index outside the list, and the cast gives null for
        // a plain picture, so callers can test any index for a folder.
        return std::dynamic_pointer_cast<AppMediaFolder>(Pictures()->medias().value(index));
    }
};

TEST_F(LibraryFolders, GroupJoinUngroupAndRename) {
    ASSERT_TRUE(Start());
    std::filesystem::create_directories(scratch / "work");
    ASSERT_TRUE(wrapper->newProject({{"name", "Demo"}, {"path", QString::fromStdString(scratch / "work")}}));
    Idle();
    for (const char* name : {"1.png", "2.png", "3.png", "4.png", "5.png"}) {
        Import({name});
    }
    auto pictures = Pictures();
    ASSERT_TRUE(pictures);
    ASSERT_EQ(5, pictures->medias().size());
    ResourceLists* root = wrapper->c_app()->GetResourceLists(CApplication::LIST_IMAGE);
    // A copy of the list: its shared pointers keep these nodes alive when the bridge replaces the
    // tree, so they can still be passed to the calls below.
    const LibraryNodeList leaves = pictures->medias();

    // The second picture is passed twice on purpose; the folder must end up with two entries, not
    // three.
    pictures->groupMediaNodes({leaves[0], leaves[1], leaves[1]});
    Idle();
    // Five pictures less the two grouped leave three, at indexes 0 to 2, so the new folder stands
    // at 3.
    auto first = FolderAt(3);
    ASSERT_TRUE(first) << "the bridge rebuilt the tree from the engine's events";
    EXPECT_EQ(QStringLiteral("New list"), first->name());
    EXPECT_EQ(2, first->medias().size());
    pictures->groupMediaNodes({leaves[2]});
    Idle();
    // Two loose pictures and the first folder now come before it, so the second folder is at index
    // 3 as well. One picture is enough to form a folder, and its name gets a number because "New
    // list" is taken.
    auto second = FolderAt(3);
    ASSERT_TRUE(second);
    EXPECT_EQ(QStringLiteral("New list 1"), second->name());
    ASSERT_EQ(4, root->GetChildCount());  // 2 pictures, 2 folders

    // Join: a loose picture and the other folder's pictures move into the first folder.
    std::shared_ptr<ILibraryNode> loose;
    for (const auto& node : Pictures()->medias()) {
        if (node->kind() == LibraryNodeKind::MediaBase) {
            loose = node;
            break;
        }
    }
    ASSERT_TRUE(loose);
    std::shared_ptr<AppMediaFolder> target, other;
    // The folders are told apart by name, since their positions may change when the tree is
    // rebuilt.
    for (int i = 0; i < Pictures()->medias().size(); ++i) {
        if (auto folder = FolderAt(i)) {
            (folder->name() == QLatin1String("New list") ? target : other) = folder;
        }
    }
    ASSERT_TRUE(target && other);
    target->joinIn({loose, other->asLibraryNode()});
    Idle();
    auto* targetList = dynamic_cast<ResourceList*>(target->c_resource());
    // Two pictures of its own, the loose one, and the one from the other folder make 4. The count
    // is taken from the engine's list, and a folder moved in whole would have given 2 + 1 + 1 as
    // well, so the final count of files matters too.
    EXPECT_EQ(4, targetList->GetChildCount());

    // Rename: 60 characters store 50; an emoji across character 50 is never split.
    target->rename(QString(60, QLatin1Char('x')));
    EXPECT_EQ(50, target->name().size());
    EXPECT_EQ(std::string(50, 'x'), targetList->GetTitle());
    // The emoji takes two UTF-16 units, at positions 50 and 51. Cutting at 50 would leave half of
    // the pair, so the name must end after the 49 letters.
    const QString emoji = QString(49, QLatin1Char('y')) + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("zz");
    target->rename(emoji);
    EXPECT_EQ(QString(49, QLatin1Char('y')), target->name());
    const std::string title = targetList->GetTitle();
    // Decoding replaces invalid UTF-8, so a title cut inside a character would not come back equal
    // after the round trip.
    EXPECT_EQ(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())).toStdString(), title);
    EXPECT_EQ(49u, title.size());

    // Ungroup: every picture goes back to the catalogue's root list.
    target->upgroup();  // the engine drops the emptied folder
    Idle();
    // Children that are lists themselves are folders; everything else counts as a picture. Four
    // come out of the folder and one was never grouped, and five children in total then leave no
    // place for a folder.
    int files = 0;
    for (int i = 0; i < root->GetChildCount(); ++i) {
        files += dynamic_cast<ResourceList*>(root->GetChild(i)) == nullptr ? 1 : 0;
    }
    EXPECT_EQ(5, files);
    EXPECT_EQ(5, root->GetChildCount()) << "no folder is left";
    EXPECT_EQ(5, Pictures()->medias().size());
}

}  // namespace
