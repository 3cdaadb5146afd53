/*
 * Pins down the colour value type, the JSON form of items and the rules of the item tree. JSON
 * tests feed text or a serialized item into Deserialization and compare the return code, the log
 * and the fields left behind. Tree tests build small families of TestItem objects, change them,
 * and use event watchers to see which notifications arrive and in what order. Parents own their
 * children, so a child made with new is deleted by hand only after it was taken out of its parent.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/writer.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "model/GraphicColor.h"
#include "model/GraphicItem.h"
#include "model/GraphicItemRegion.h"
#include "support/LogCapture.h"
#include "support/TestItems.h"

namespace {

// Keeps the order in which the members were written, so comparing the result with a list checks
// the order as well as the names.
std::vector<std::string> MemberNames(const rapidjson::Value& object) {
    std::vector<std::string> names;
    for (const auto& member : object.GetObject()) {
        names.emplace_back(member.name.GetString());
    }
    return names;
}

// A parse error is not reported here; it stays in the returned document, where the caller can ask
// for it with HasParseError.
rapidjson::Document Parse(const char* text) {
    rapidjson::Document doc;
    doc.Parse(text);
    return doc;
}

}  // namespace

TEST(GraphicColor, PacksComponentsAsRRGGBBAA) {
    // Red is the top byte and alpha the lowest: 0x12, 0x34, 0x56, 0x78 become 0x12345678.
    GraphicColor color(0x12, 0x34, 0x56, 0x78);
    EXPECT_EQ(color.GetValue(), 0x12345678u);
    EXPECT_EQ(color.GetRed(), 0x12);
    EXPECT_EQ(color.GetGreen(), 0x34);
    EXPECT_EQ(color.GetBlue(), 0x56);
    EXPECT_EQ(color.GetAlpha(), 0x78);
    color.SetRGBA(0xFF, 0, 0, 0x01);
    EXPECT_EQ(color.GetValue(), 0xFF000001u);
    // The two values differ only in the alpha byte (01 against 02), so alpha takes part in the
    // comparison.
    EXPECT_TRUE(color != GraphicColor(0xFF000002u));
    EXPECT_EQ(GraphicColor().GetValue(), 0u);
}

// The colours are random, so each brightness is sampled 500 times and only properties that hold
// for every draw are checked. The largest component is fixed at 252 or 84, which limits the
// smallest to 127 or 43.
TEST(GraphicColor, RandomColorKeepsValueAndAlpha) {
    for (const bool bright : {true, false}) {
        for (int i = 0; i < 500; ++i) {
            const GraphicColor color = GraphicColor::RandomColor(bright);
            const int largest = std::max({color.GetRed(), color.GetGreen(), color.GetBlue()});
            const int smallest = std::min({color.GetRed(), color.GetGreen(), color.GetBlue()});
            EXPECT_EQ(largest, bright ? 252 : 84);
            EXPECT_LE(smallest, largest / 2 + 1);  // saturation at least 50 %
            EXPECT_EQ(color.GetAlpha(), 255);
        }
    }
}

TEST(GraphicColor, ReadsOnlyUnsigned32BitNumbers) {
    LogCapture log;
    struct Case {
        const char* json;
        int result;
        uint32_t value;
    };
    // 4294967295 is the largest value that fits in 32 bits; one more is refused. Numbers with a
    // sign or a fraction, strings and null are refused as well.
    const Case cases[] = {
        {"4294967295", 0, 0xFFFFFFFFu},
        {"4294967296", -1, 7u},
        {"-1", -1, 7u},
        {"1.5", -1, 7u},
        {"\"255\"", -1, 7u},
        {"null", -1, 7u},
    };
    for (const Case& c : cases) {
        // The starting value 7 shows that a refused input leaves the colour as it was rather than
        // resetting it to 0.
        GraphicColor color(7u);
        const rapidjson::Document doc = Parse(c.json);
        EXPECT_EQ(color.Deserialization(doc), c.result) << c.json;
        EXPECT_EQ(color.GetValue(), c.value) << c.json;
    }
    // The capture spans the whole loop, so this proves only that at least one refusal was logged.
    EXPECT_TRUE(log.Has(LOG_ERROR, "Deserialization color error"));
}

// Colours, children and uuid are left out when they were not set, while status is written even
// when it is 0. Serializing does not create a uuid either.
TEST(GraphicItemJson, BareItemWritesTitleTypeStatusOnly) {
    TestItem item("bare");
    rapidjson::Document doc;
    const rapidjson::Value value = item.Serialization(doc);
    EXPECT_EQ(MemberNames(value), (std::vector<std::string>{"title", "type", "status"}));
    EXPECT_TRUE(item.GetUuid().empty());
}

TEST(GraphicItemJson, FullItemRoundTrips) {
    TestItem item("parent");
    item.SetUuid("");
    item.SetBackgroundColor(GraphicColor(0x11223344u));
    item.SetForegroundColor(GraphicColor(0xAABBCCDDu));
    item.AssignStatus(GIS_HIDDEN | GIS_BATCH_REMOVE);
    item.AddChild(new TestItem("a"));
    item.AddChild(new TestItem("b"));

    // The document is declared before the value so that it outlives it, since a rapidjson value
    // can hold memory from its document's allocator.
    rapidjson::Document doc;
    rapidjson::Value value = item.Serialization(doc);
    EXPECT_EQ(MemberNames(value), (std::vector<std::string>{"title", "type", "background", "foreground",
                                                            "status", "subitems", "uuid"}));

    TestItem copy;
    ASSERT_EQ(copy.Deserialization(value), 0);
    EXPECT_EQ(copy.GetTitle(), "parent");
    EXPECT_EQ(copy.GetUuid(), item.GetUuid());
    EXPECT_EQ(copy.GetStatus(), GIS_HIDDEN | GIS_BATCH_REMOVE);
    EXPECT_EQ(copy.GetBackgroundColor().GetValue(), 0x11223344u);
    EXPECT_EQ(copy.GetForegroundColor().GetValue(), 0xAABBCCDDu);
    // The children are read back as new objects in their old order, and each must point to the
    // copy as its parent, not to the source item.
    ASSERT_EQ(copy.GetChildCount(), 2);
    EXPECT_EQ(copy.GetChild(1)->GetTitle(), "b");
    EXPECT_EQ(copy.GetChild(1)->GetParent(), &copy);
}

// Separates two kinds of bad input. A wrong title, type or subitems member stops the read with a
// negative code, whereas a bad colour, status or uuid is logged, skipped and still gives 0.
TEST(GraphicItemJson, MalformedMembersAreRefusedOrSkipped) {
    struct Case {
        const char* json;
        int result;
        const char* logText;
    };
    // The type name is compared with case, so "testitem" gives -100. A type that is absent or not
    // a string gives -2, and a failing child makes the parent return -1 whatever the child's own
    // code was.
    const Case cases[] = {
        {R"({"title":"t","type":"testitem","status":0})", -100,
         "Deserialization Error Expecte: TestItem Actual"},
        {R"({"type":"TestItem"})", -1, "Deserialization title Error"},
        {R"({"title":5,"type":"TestItem"})", -1, "Deserialization title Error"},
        {R"({"title":"t"})", -2, "Deserialization type Error"},
        {R"({"title":"t","type":["TestItem"]})", -2, "Deserialization type Error"},
        {R"({"title":"t","type":"TestItem","subitems":{"a":1}})", -1, "Deserialization subitems Error"},
        {R"({"title":"t","type":"TestItem","subitems":[5]})", -1, "Deserialization Subitem Error"},
        {R"({"title":"t","type":"TestItem","subitems":[{"title":"c","type":"Other"}]})", -1,
         "Deserialization Subitem Error"},
        {R"({"title":"t","type":"TestItem","background":-3})", 0, "Deserialization color error"},
        {R"({"title":"t","type":"TestItem","foreground":4294967296})", 0, "Deserialization color error"},
        {R"({"title":"t","type":"TestItem","foreground":"red"})", 0, "Deserialization color error"},
        {R"({"title":"t","type":"TestItem","status":-1})", 0, "Deserialization status Error"},
        {R"({"title":"t","type":"TestItem","uuid":12})", 0, "Deserialization uuid Error"},
        {R"([1,2,3])", -1, "Deserialization"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case ties the expected message to this input and not to an
        // earlier one.
        LogCapture log;
        TestItem item("before");
        const rapidjson::Document doc = Parse(c.json);
        // The inputs must be well-formed JSON, otherwise the case would test the parser and not
        // the item.
        ASSERT_FALSE(doc.HasParseError()) << c.json;
        EXPECT_EQ(item.Deserialization(doc), c.result) << c.json;
        EXPECT_TRUE(log.Has(LOG_ERROR, c.logText)) << c.json;
        // Rejected numbers must not leak into the item: after a background of -3 or a status of -1
        // both fields are still 0.
        EXPECT_EQ(item.GetBackgroundColor().GetValue(), 0u) << c.json;
        EXPECT_EQ(item.GetStatus(), 0u) << c.json;
    }
}

// Reading is not rolled back on failure. The second child has no type, so the call returns -1, but
// the first child is already attached and remains; a caller that sees an error may therefore hold
// a partly filled item.
TEST(GraphicItemJson, ChildrenReadBeforeAFailureStay) {
    LogCapture log;
    TestItem item;
    const rapidjson::Document doc = Parse(
        R"({"title":"t","type":"TestItem","subitems":[{"title":"ok","type":"TestItem"},{"title":"bad"}]})");
    EXPECT_EQ(item.Deserialization(doc), -1);
    ASSERT_EQ(item.GetChildCount(), 1);
    EXPECT_EQ(item.GetChild(0)->GetTitle(), "ok");
}

TEST(GraphicItemTree, AddChildOfAnotherParentRemovesItThereFirst) {
    std::vector<int> order;  // outlives the items that report into it
    TestItem oldParent("old");
    TestItem newParent("new");
    auto* child = new TestItem("child");
    oldParent.AddChild(child);

    // The lambda captures nothing and gets its vector through the user pointer. Events from the
    // old parent are stored negated, so a single list shows both the order and the sender.
    const auto record = [](GraphicItem* item, void*, int event, void* user) {
        auto* log = static_cast<std::vector<int>*>(user);
        log->push_back(item->GetTitle() == "old" ? -event : event);
    };
    // With 0 as the event argument one watcher receives different kinds of event, here both the
    // removal and the addition.
    oldParent.AddEventWatcher(record, 0, &order);
    newParent.AddEventWatcher(record, 0, &order);

    EXPECT_TRUE(newParent.AddChild(child));
    // The old parent reports the removal before the new one reports the addition, and neither
    // reports anything else.
    EXPECT_EQ(order, (std::vector<int>{-GIET_CHILD_REMOVE, GIET_CHILD_ADD}));
    EXPECT_EQ(oldParent.GetChildCount(), 0);
    EXPECT_EQ(child->GetParent(), &newParent);

    order.clear();
    EXPECT_TRUE(newParent.AddChild(child));  // already a child: nothing happens
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(newParent.GetChildCount(), 1);
}

TEST(GraphicItemTree, InsertChildDetachesFromOldParentAndClampsIndex) {
    TestItem oldParent("old");
    TestItem newParent("new");
    newParent.AddChild(new TestItem("first"));
    auto* child = new TestItem("moved");
    oldParent.AddChild(child);

    newParent.InsertChild(0, child);
    EXPECT_EQ(oldParent.GetChildCount(), 0);
    EXPECT_EQ(oldParent.IndexOfChild(child), -1);
    EXPECT_EQ(newParent.IndexOfChild(child), 0);
    EXPECT_EQ(child->GetParent(), &newParent);

    auto* last = new TestItem("last");
    // The parent has two children at this point, so index 99 is cut down to 2 and the item is
    // appended.
    newParent.InsertChild(99, last);
    EXPECT_EQ(newParent.IndexOfChild(last), 2);
    // Both parents are destroyed at scope end; a double listing would delete `child` twice.
}

TEST(GraphicItemTree, ChildrenCopyModifiedCallback) {
    TestItem parent;
    int calls = 0;
    int application = 0;
    // The callback is set before the child is inserted, because insertion is the moment at which
    // the child takes over the callback and the application pointer.
    parent.SetModifiedCallback([&calls](bool, void*) { ++calls; }, &application);
    auto* child = new TestItem();
    parent.InsertChild(0, child);
    EXPECT_EQ(child->GetApplication(), &application);
    child->GetModifiedCallback()(false, child->GetApplication());
    EXPECT_EQ(calls, 1);
}

// A watcher of the removal event must already see the child and its descendants deselected, so
// that no selected item leaves the tree.
TEST(GraphicItemTree, RemovingSelectedChildDeselectsSubtreeFirst) {
    // Starts as true so that the check also fails if the watcher never runs.
    bool selectedAtRemoval = true;
    TestItem parent;
    auto* child = new TestItem("child");
    auto* grandchild = new TestItem("grandchild");
    child->AddChild(grandchild);
    parent.AddChild(child);
    parent.EnableSelectionTracking();
    child->SelectAll();
    // Only the direct child is listed, although SelectAll goes down to the grandchild too.
    EXPECT_EQ(parent.GetSelectedChildren(), std::vector<GraphicItem*>{child});

    parent.AddEventWatcher(
        [](GraphicItem*, void* data, int, void* user) {
            // The event data is the removed child. Its own subtree is still attached, so the
            // grandchild can be reached through it.
            auto* removed = static_cast<GraphicItem*>(data);
            *static_cast<bool*>(user) =
                removed->HasStatusFlag(GIS_SELECTED) || removed->GetChild(0)->HasStatusFlag(GIS_SELECTED);
        },
        GIET_CHILD_REMOVE, &selectedAtRemoval);
    // RemoveChild hands the child back to the caller, who must delete it. Removing an item that is
    // no longer a child, or an index out of range, returns null.
    GraphicItem* removed = parent.RemoveChild(child);
    ASSERT_EQ(removed, child);
    EXPECT_FALSE(selectedAtRemoval);
    EXPECT_TRUE(parent.GetSelectedChildren().empty());
    EXPECT_EQ(parent.RemoveChild(child), nullptr);
    EXPECT_EQ(parent.RemoveChildAt(5), nullptr);
    delete removed;
}

TEST(GraphicItemTree, SelectAllSkipsHiddenAndNoSelectAllSubtrees) {
    TestItem root;
    auto* visible = new TestItem();
    auto* hidden = new TestItem();
    auto* excluded = new TestItem();
    auto* underHidden = new TestItem();
    root.AddChild(visible);
    root.AddChild(hidden);
    root.AddChild(excluded);
    hidden->AddChild(underHidden);
    hidden->AssignStatus(GIS_HIDDEN);
    excluded->AssignStatus(GIS_NO_SELECT_ALL);

    // A hidden item shuts off its whole subtree: underHidden carries no flag of its own but is
    // skipped because of its parent.
    root.SelectAll();
    EXPECT_TRUE(root.HasStatusFlag(GIS_SELECTED));
    EXPECT_TRUE(visible->HasStatusFlag(GIS_SELECTED));
    EXPECT_FALSE(hidden->HasStatusFlag(GIS_SELECTED));
    EXPECT_FALSE(underHidden->HasStatusFlag(GIS_SELECTED));
    EXPECT_FALSE(excluded->HasStatusFlag(GIS_SELECTED));
    EXPECT_FALSE(root.HasStatusFlag(GIS_SELECT_ALL));

    // UnselectAll is not the mirror image of SelectAll: it also enters hidden branches, so a
    // selection made there directly is cleared.
    underHidden->SetStatusFlag(GIS_SELECTED);
    root.UnselectAll();
    EXPECT_FALSE(underHidden->HasStatusFlag(GIS_SELECTED));
    EXPECT_FALSE(visible->HasStatusFlag(GIS_SELECTED));
}

// Five calls are made but only two events arrive, one for the first selection and one for the
// highlight. Setting a set bit, clearing a clear bit and reading send nothing.
TEST(GraphicItemTree, StatusChangesFireOnlyWhenABitChanges) {
    std::vector<EventRecord> events;
    TestItem item;
    item.AddEventWatcher(RecordEvent, GIET_STATUS_CHANGE, &events);
    item.SetStatusFlag(GIS_SELECTED);
    item.SetStatusFlag(GIS_SELECTED);
    EXPECT_EQ(item.GetLastChangedStatus(), GIS_SELECTED);
    item.ClearStatusFlag(GIS_HIDDEN);
    item.SetHighlighted(true);
    EXPECT_TRUE(item.IsHighlighted());
    EXPECT_EQ(events.size(), 2u);
}

// Index 0 is the back and the last index the front. The order goes abc, bca, abc, bac, bca, cab,
// with one event for each of the five real changes.
TEST(GraphicItemTree, ZOrderOperations) {
    std::vector<EventRecord> events;
    TestItem parent;
    auto* a = new TestItem("a");
    auto* b = new TestItem("b");
    auto* c = new TestItem("c");
    parent.AddChild(a);
    parent.AddChild(b);
    parent.AddChild(c);
    parent.AddEventWatcher(RecordEvent, GIET_ORDER_CHANGE, &events);
    const auto order = [&] {
        std::string text;
        for (int i = 0; i < parent.GetChildCount(); ++i) {
            text += parent.GetChild(i)->GetTitle();
        }
        return text;
    };

    parent.BringChildToFront(a);
    EXPECT_EQ(order(), "bca");
    parent.BringChildToFront(a);  // already front-most: no event
    parent.SendChildToBack(a);
    EXPECT_EQ(order(), "abc");
    parent.BringChildForward(a);
    EXPECT_EQ(order(), "bac");
    parent.SendChildBackward(c);
    EXPECT_EQ(order(), "bca");
    // Index 42 is cut down to the last position, 2, which puts b in front.
    parent.MoveChildToIndex(b, 42);
    EXPECT_EQ(order(), "cab");
    // An item that is not a child is ignored without an event, so the count below stays at five.
    TestItem stranger;
    parent.BringChildToFront(&stranger);
    EXPECT_EQ(events.size(), 5u);
    EXPECT_EQ(events.back().data, b);

    // These answers have three values: 1 for yes, -1 for no and 0 for an item that is not a child.
    // They must not be used as a bool, because -1 would count as true.
    EXPECT_EQ(parent.IsFirstChild(c), 1);
    EXPECT_EQ(parent.IsLastChild(c), -1);
    LogCapture log;
    EXPECT_EQ(parent.IsLastChild(&stranger), 0);
    EXPECT_TRUE(log.Has(LOG_FATAL, "was not fond in"));
}

TEST(GraphicItemTree, TraverseDeletesRejectedChildren) {
    TestItem parent;
    parent.AddChild(new TestItem("keep"));
    parent.AddChild(new TestItem("drop"));
    // A callback that returns false takes the child out of the tree, so no pointer to "drop" is
    // kept for later use.
    parent.TraverseChildren([](GraphicItem* child) { return child->GetTitle() == "keep"; });
    ASSERT_EQ(parent.GetChildCount(), 1);
    EXPECT_EQ(parent.GetChild(0)->GetTitle(), "keep");
}

// Unlike AddChild, MoveTo tells the watchers of the two parents nothing. Only the child sends an
// event, and its data is the parent it came from, since GetParent already gives the new one.
TEST(GraphicItemTree, MoveToChangesParentAndFiresOnlyParentChange) {
    std::vector<EventRecord> parentEvents;
    std::vector<EventRecord> childEvents;
    TestItem from;
    TestItem to;
    auto* child = new TestItem();
    from.AddChild(child);
    from.AddEventWatcher(RecordEvent, 0, &parentEvents);
    to.AddEventWatcher(RecordEvent, 0, &parentEvents);
    child->AddEventWatcher(RecordEvent, 0, &childEvents);

    // Index -1 appends, which in an empty parent means position 0.
    child->MoveTo(&to, -1);
    EXPECT_EQ(child->GetParent(), &to);
    EXPECT_EQ(to.IndexOfChild(child), 0);
    EXPECT_EQ(from.GetChildCount(), 0);
    EXPECT_TRUE(parentEvents.empty());
    ASSERT_EQ(childEvents.size(), 1u);
    EXPECT_EQ(childEvents[0].event, GIET_PARENT_CHANGE);
    EXPECT_EQ(childEvents[0].data, &from);
}

TEST(GraphicItemIdentity, UuidsAndCopies) {
    TestItem item("orig");
    EXPECT_TRUE(item.GetUuid().empty());
    // A null string asks for a generated uuid: 32 hexadecimal digits and 4 hyphens make 36
    // characters, with no lower-case letters.
    item.SetUuidFromCString(nullptr);
    const std::string generated = item.GetUuid();
    EXPECT_EQ(generated.size(), 36u);
    EXPECT_TRUE(std::none_of(generated.begin(), generated.end(), [](char ch) { return std::islower(ch); }));
    item.SetUuid("KEEP-ME");
    EXPECT_EQ(item.GetUuid(), "KEEP-ME");
    item.SetForegroundColor(GraphicColor(5u));
    item.AssignStatus(GIS_SELECTED);

    // A copy takes over title and colours but gets a uuid of its own and an empty status, so a
    // selected item does not produce a selected copy.
    TestItem copy(item);
    EXPECT_NE(copy.GetUuid(), item.GetUuid());
    EXPECT_FALSE(copy.GetUuid().empty());
    EXPECT_EQ(copy.GetTitle(), "orig");
    EXPECT_EQ(copy.GetForegroundColor().GetValue(), 5u);
    EXPECT_EQ(copy.GetStatus(), 0u);
}

TEST(GraphicItemRegion, NegativeComponentsAreKept) {
    struct Region : GraphicItemRegion {
        uint64_t GetTypeid() const override { return 1; }
    } region;
    region.SetDisplayRect(1, 2, 3, 4);
    // A negative component means "leave as is": (1, 2, 3, 4) followed by (-1, 5, -1, -1) gives (1,
    // 5, 3, 4). A negative position can therefore not be set this way.
    region.SetDisplayRect(-1, 5, -1, -1);
    EXPECT_EQ(region.GetDisplayRect().x, 1);
    EXPECT_EQ(region.GetDisplayRect().y, 5);
    EXPECT_EQ(region.GetDisplayRect().width, 3);
    EXPECT_EQ(region.GetDisplayRect().height, 4);
}

TEST(GraphicItemTree, DestroyingChildDetachesItAndFiresDestroy) {
    std::vector<EventRecord> events;
    TestItem parent;
    auto* child = new TestItem();
    parent.AddChild(child);
    child->AddEventWatcher(RecordEvent, GIET_DESTROY, &events);
    // The child must unlink itself while it is destroyed; otherwise the parent would delete it
    // again at the end of the scope.
    delete child;
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(parent.GetChildCount(), 0);
}
