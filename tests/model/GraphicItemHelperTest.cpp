/*
 * Checks how GraphicItemHelper maps names to creator functions, for graphic items and for
 * bookmarks. Small factories put a telling title into what they create, so the title of the result
 * shows which factory ran. Registrations are not removed between tests, so each test works with
 * names of its own.
 */
#include <gtest/gtest.h>

#include "model/GraphicItemHelper.h"
#include "model/TMBookmark.h"
#include "support/LogCapture.h"
#include "support/TestItems.h"

namespace {
GraphicItem* MakeA(GraphicItem*) {
    return new TestItem("A");
}
GraphicItem* MakeB(GraphicItem*) {
    return new TestItem("B");
}
// Copies the owner's title into the new item, which makes the pointer passed through Create
// visible in the result; a null owner gives "none".
GraphicItem* MakeOwned(GraphicItem* owner) {
    return new TestItem(owner != nullptr ? owner->GetTitle() : "none");
}
TMBookmark* MarkA() {
    auto* mark = new TMBookmark();
    mark->SetTitle("A");
    return mark;
}
TMBookmark* MarkB() {
    auto* mark = new TMBookmark();
    mark->SetTitle("B");
    return mark;
}
}  // namespace

TEST(GraphicItemHelper, FirstRegistrationWinsAndNamesCompareExactly) {
    auto& helper = GraphicItemHelper::Instance();
    helper.RegisterCreator("HelperTestKind", MakeA);
    helper.RegisterCreator("HelperTestKind", MakeB);
    helper.RegisterBookmarkCreator("HelperTestMark", MarkA);
    helper.RegisterBookmarkCreator("HelperTestMark", MarkB);

    std::unique_ptr<GraphicItem> item(helper.Create("HelperTestKind", nullptr));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetTitle(), "A");
    std::unique_ptr<TMBookmark> mark(helper.CreateBookmark("HelperTestMark"));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->GetTitle(), "A");

    EXPECT_TRUE(helper.HasCreator("HelperTestKind"));
    // Case counts in the lookup, and so does the trailing space in the bookmark name below.
    EXPECT_FALSE(helper.HasCreator("helpertestkind"));
    EXPECT_EQ(helper.Create("helpertestkind", nullptr), nullptr);
    EXPECT_FALSE(helper.HasBookmarkCreator("HelperTestMark "));
}

TEST(GraphicItemHelper, OwnerIsHandedToCreator) {
    auto& helper = GraphicItemHelper::Instance();
    helper.RegisterCreator("HelperOwnedKind", MakeOwned);
    TestItem owner("the resource");
    std::unique_ptr<GraphicItem> item(helper.Create("HelperOwnedKind", &owner));
    EXPECT_EQ(item->GetTitle(), "the resource");
}

TEST(GraphicItemHelper, MissingCreatorsAreLoggedAtTheirLevels) {
    // The capture has to exist before the lookups. A missing item creator is logged at debug
    // level, a missing bookmark creator at warning level.
    LogCapture log;
    auto& helper = GraphicItemHelper::Instance();
    EXPECT_EQ(helper.Create("NoSuchKind", nullptr), nullptr);
    EXPECT_TRUE(log.Has(LOG_DEBUG, "Can't found NoSuchKind Creator"));
    EXPECT_EQ(helper.CreateBookmark("NoSuchMark"), nullptr);
    EXPECT_TRUE(log.Has(LOG_WARN, "Can't found NoSuchMark Creator"));
}
