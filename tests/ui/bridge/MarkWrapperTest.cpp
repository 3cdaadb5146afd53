// The title property wrapper over real title clips on the real timeline: the subtitle library's
// title attribute with its text view, typing and mouse events delivered through the library's
// preview entry points, and the timeline's undo.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontInfo>
#include <QObject>
#include <QThread>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SubtitleClipFixture.h"
#include "bridge/MarkPropertyMgrWrapper.h"
#include "bridge/StringBridge.h"
#include "subtitle/IMarkProperty.h"
#include "subtitle/subtitle_effect.h"
#include "support/SpinEventLoop.h"

namespace proptest {
namespace {

// Forwards every call to the real title interface and counts the calls by name.
class RecordingMarkProperty : public IMarkProperty {
public:
    explicit RecordingMarkProperty(std::unique_ptr<IMarkProperty> real) : real_(std::move(real)) {}
    // Keyed by method name. Reading a missing name with operator[] yields 0, so a setter that was
    // never called compares equal to an expected count of zero.
    std::map<std::string, int> calls;
    int Total() const {
        int total = 0;
        for (const auto& [name, count] : calls) {
            total += count;
        }
        return total;
    }

// #Name turns the method's name into the map key, so setAngle is counted under "setAngle". A
// misspelt name fails to compile, because of override.
#define FW_FORWARD_SET(Name, Type)   \
    void Name(Type value) override { \
        ++calls[#Name];              \
        real_->Name(value);          \
    }
// Getters count as calls too, so Total() is zero only when the title was neither read nor written.
#define FW_FORWARD_GET(Name, Type) \
    Type Name() override {         \
        ++calls[#Name];            \
        return real_->Name();      \
    }
    FW_FORWARD_SET(setTextUtf8, const std::string&)
    FW_FORWARD_SET(setText, const std::u16string&)
    FW_FORWARD_SET(setTextUtf32, const std::u32string&)
    FW_FORWARD_SET(setTextFont, const std::string&)
    FW_FORWARD_SET(setTextSize, int)
    FW_FORWARD_SET(setTextAlign, int)
    FW_FORWARD_SET(setTextColor, std::uint32_t)
    FW_FORWARD_SET(setAngle, float)
    FW_FORWARD_SET(setCharSpace, int)
    FW_FORWARD_SET(setLineSpace, int)
    FW_FORWARD_SET(setBorderSize, int)
    FW_FORWARD_SET(setBorderBlur, int)
    FW_FORWARD_SET(setBorderColor, std::uint32_t)
    FW_FORWARD_SET(setShadowType, int)
    FW_FORWARD_SET(setShadowSize, int)
    FW_FORWARD_SET(setShadowBlur, int)
    FW_FORWARD_SET(setShadowColor, std::uint32_t)
    FW_FORWARD_SET(setCursorPos, int)
    FW_FORWARD_SET(setEditing, bool)
    FW_FORWARD_SET(setInFilter, int)
    FW_FORWARD_SET(setOutFilter, int)
    FW_FORWARD_SET(insert, char)
    FW_FORWARD_GET(getTextFont, std::string)
    FW_FORWARD_GET(getTextSize, int)
    FW_FORWARD_GET(getTextAlign, int)
    FW_FORWARD_GET(getTextColor, std::uint32_t)
    FW_FORWARD_GET(getAngle, float)
    FW_FORWARD_GET(getFrame, SubtitleRect)
    FW_FORWARD_GET(getZoom, float)
    FW_FORWARD_GET(getCharSpace, int)
    FW_FORWARD_GET(getLineSpace, int)
    FW_FORWARD_GET(getBorderSize, int)
    FW_FORWARD_GET(getBorderBlur, int)
    FW_FORWARD_GET(getBorderColor, std::uint32_t)
    FW_FORWARD_GET(getShadowType, int)
    FW_FORWARD_GET(getShadowSize, int)
    FW_FORWARD_GET(getShadowBlur, int)
    FW_FORWARD_GET(getShadowColor, std::uint32_t)
    FW_FORWARD_GET(isEditing, bool)
    FW_FORWARD_GET(getInFilter, int)
    FW_FORWARD_GET(getInFilterTime, int)
    FW_FORWARD_GET(getOutFilter, int)
    FW_FORWARD_GET(getOutFilterTime, int)
    FW_FORWARD_GET(filterMax, int)
#undef FW_FORWARD_SET
#undef FW_FORWARD_GET
    const std::u32string& getText() override {
        // Hands on the real title's own reference without copying the text, so it is valid only as
        // long as the real title keeps that string.
        ++calls["getText"];
        return real_->getText();
    }
    void replaceText(int start, int length, const std::u16string& text) override {
        ++calls["replaceText"];
        real_->replaceText(start, length, text);
    }
    void replaceTextUtf32(int start, int length, const std::u32string& text) override {
        ++calls["replaceTextUtf32"];
        real_->replaceTextUtf32(start, length, text);
    }
    void setSelectRangeCallback(std::function<void(int, int)> callback) override {
        // Only the registration is counted. The callback moves into the real title, which then
        // calls it directly, so reports coming back from the title bypass this recorder.
        ++calls["setSelectRangeCallback"];
        real_->setSelectRangeCallback(std::move(callback));
    }
    void setCursorPosCallback(std::function<void(int)> callback) override {
        ++calls["setCursorPosCallback"];
        real_->setCursorPosCallback(std::move(callback));
    }
    void setTextChangedCallback(std::function<void(const std::u32string&, int)> callback) override {
        ++calls["setTextChangedCallback"];
        real_->setTextChangedCallback(std::move(callback));
    }
    void setMouseEventCallback(std::function<void(int, bool)> callback) override {
        ++calls["setMouseEventCallback"];
        real_->setMouseEventCallback(std::move(callback));
    }
    void setSelectRange(int start, int length) override {
        ++calls["setSelectRange"];
        real_->setSelectRange(start, length);
    }
    bool setInFilterTime(int ms) override {
        ++calls["setInFilterTime"];
        // The result must be passed on: AnimationTimesKeepWithinTheClip expects it to tell whether
        // the other animation time was shortened.
        return real_->setInFilterTime(ms);
    }
    bool setOutFilterTime(int ms) override {
        ++calls["setOutFilterTime"];
        return real_->setOutFilterTime(ms);
    }

private:
    // Owned here, so the real title goes away together with the recorder.
    std::unique_ptr<IMarkProperty> real_;
};

// A text panel: records what the wrapper tells it, and reads the title's text back when the
// text changed, as the real panel does.
class RecordingTextPanel : public QObject, public MarkPropertyMgrWrapperDelegate {
public:
    void textChanged(const QString& text, int type) override {
        texts.emplace_back(text, type);
        // Sticky: one report on another thread leaves it false, whatever arrives later.
        onGuiThread = onGuiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    }
    void mouseEventCallback(int phase, bool confirm) override { mouse.emplace_back(phase, confirm); }
    std::vector<std::pair<QString, int>> texts;
    std::vector<std::pair<int, bool>> mouse;
    bool onGuiThread = true;
};

struct ListenerCount {
    int calls = 0;
    // Static, so it converts to a plain function pointer; the counter itself travels as the user
    // pointer given to AddListener.
    static void Callback(void* user, std::uint64_t) { ++static_cast<ListenerCount*>(user)->calls; }
};

class MarkWrapper : public SubtitleClipTest {
protected:
    // Places a new title clip behind the earlier ones and returns a wrapper on it, or null when
    // the clip could not be placed. Only a placed clip becomes `last`, the one Type() writes to.
    std::shared_ptr<MarkPropertyMgrWrapper> Title(int durationMs) {
        PropertyClip* clip = PlaceTitle(durationMs, placed_);
        // Leaves a gap of 1000 between clips so they never overlap: a first clip of 5000 starts at
        // 0, the next one at 6000.
        placed_ += durationMs + 1000.0;
        if (clip == nullptr) {
            return nullptr;
        }
        last = clip;
        return MarkPropertyMgrWrapper::create(player, clip);
    }
    // Types on the preview as the player's view does: editing on, one character.
    void Type(const std::string& utf8) {
        // Goes to the clip's attribute and not through the wrapper, so tests can type after the
        // wrapper is released. The attribute is fetched on each call and not kept.
        ObjectAttribute* attribute = AttributeOf(last);
        SubtitleBeginEditing(attribute);
        SubtitleInsertText(attribute, utf8);
        SubtitleEndEditing(attribute);
    }

    // The clip of the latest successful Title() call. An earlier title in the same test is no
    // longer reached through it.
    PropertyClip* last = nullptr;

private:
    double placed_ = 0.0;
};

TEST_F(MarkWrapper, ValuesPassThroughToTheTitle) {
    auto title = Title(5000);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getText(), QStringLiteral("Hi"));
    EXPECT_EQ(title->getTextSize(), 48u);
    EXPECT_EQ(title->getTextColorI(), 0xFFFFFFFFu);
    EXPECT_EQ(title->getBorderColorI(), 0xFF000000u);
    EXPECT_EQ(title->getShadowColor(), QColor(0, 0, 255));
    EXPECT_EQ(title->getCharSpace(), 1);
    EXPECT_EQ(title->getLineSpace(), 3);

    title->setText(QString::fromUtf8("Grüße \xF0\x9F\x98\x80"));
    EXPECT_EQ(title->getText(), QString::fromUtf8("Grüße \xF0\x9F\x98\x80"));
    // "Grüße" is five UTF-16 units, so the range 0 to 5 covers just the word; the space and the
    // emoji, a surrogate pair, must stay.
    title->replaceText(0, 5, QStringLiteral("Hello"));
    EXPECT_EQ(title->getText(), QString::fromUtf8("Hello \xF0\x9F\x98\x80"));
    title->setTextFont(QStringLiteral("Liberation Serif"));
    title->setTextSize(30);
    title->setTextColor(QColor(255, 128, 0));
    title->setTextAlign(1);
    title->setAngle(12.5f);
    title->setBorderSize(4);
    title->setShadowBlur(6);
    EXPECT_EQ(title->getTextFont(), QStringLiteral("Liberation Serif"));
    // The integer form is ARGB: 255, 128, 0 with QColor's default full alpha gives FF, FF, 80, 00.
    EXPECT_EQ(title->getTextColorI(), 0xFFFF8000u);
    EXPECT_EQ(title->getTextAlign(), 1);
    EXPECT_FLOAT_EQ(title->getAngle(), 12.5f);
    EXPECT_EQ(title->getBorderSize(), 4u);
    EXPECT_EQ(title->getShadowBlur(), 6u);
    const QFont font = title->getTextNSFont();
    EXPECT_EQ(font.family(), QStringLiteral("Liberation Serif"));
    // The 30 set above comes back as a point size, and it must survive the changes of font name
    // below.
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 30.0);
    // The text engine's PostScript names find their face: family and style.
    struct Face {
        const char* name;
        const char* family;
        const char* style;
        bool italic;
    };
    for (const Face& face : {Face{"LiberationSerif-Bold", "Liberation Serif", "Bold", false},
                             Face{"LiberationSans-BoldItalic", "Liberation Sans", "Bold Italic", true},
                             Face{"Liberation Sans Bold", "Liberation Sans", "Bold", false}}) {
        title->setTextFont(QString::fromLatin1(face.name));
        const QFont named = title->getTextNSFont();
        EXPECT_EQ(named.family(), QString::fromLatin1(face.family)) << face.name;
        EXPECT_EQ(named.styleName(), QString::fromLatin1(face.style)) << face.name;
        // QFontInfo describes the font actually matched, so this fails if the family is not
        // installed and Qt substitutes another; the checks on `named` alone would not notice.
        EXPECT_EQ(QFontInfo(named).family(), QString::fromLatin1(face.family)) << face.name;
        // Weight and slant are checked apart from the style name, because code that reads only
        // weight() and italic() must see a bold face as well.
        EXPECT_EQ(named.weight(), QFont::Bold) << face.name;
        EXPECT_EQ(named.italic(), face.italic) << face.name;
        EXPECT_DOUBLE_EQ(named.pointSizeF(), 30.0);
    }
    // A name no installed face has is taken as a family name.
    title->setTextFont(QStringLiteral("Nowhere Sans"));
    // Only the requested family is compared. QFontInfo would name a substitute here.
    EXPECT_EQ(title->getTextNSFont().family(), QStringLiteral("Nowhere Sans"));

    // The box at fractional places comes back exactly.
    const SubtitleFrame frame{10.5f, 20.25f, 300.0f, 80.0f, 0.0f};
    // Set on the attribute behind the wrapper's back, so the wrapper has to read the current frame
    // and not one it remembered. The values are exact in binary floating point, which lets the
    // rectangle be compared with ==.
    SubtitleSetFrame(AttributeOf(last), &frame);
    EXPECT_EQ(title->getFrame(), QRectF(10.5, 20.25, 300.0, 80.0));
    EXPECT_FLOAT_EQ(title->getZoom(), 1.0f);
}

TEST_F(MarkWrapper, ColourSettersWriteOnlyWhatTheyMust) {
    auto title = Title(5000);
    ASSERT_NE(title, nullptr);
    // Passing null takes the real interface out, so the wrapper has none until the next line puts
    // the recorder in. The raw pointer stays usable because the wrapper then owns the recorder
    // until the test ends.
    auto* recording = new RecordingMarkProperty(title->exchangeCProperty(nullptr));
    title->exchangeCProperty(std::unique_ptr<IMarkProperty>(recording));
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* modelSetter;
        // Expected calls of modelSetter alone; reads the wrapper makes to compare colours are not
        // judged.
        int writes;
    };
    const QColor black(0, 0, 0);   // the template's border colour
    const QColor blue(0, 0, 255);  // the template's shadow colour
    // The order of the rows matters: each "already set" row relies on the template's colour, which
    // the "new" row after it changes. The QColor setters for border and shadow skip an equal
    // value, while the integer setters and the text colour write regardless.
    const Case cases[] = {
        {"border colour already set", [&] { title->setBorderColor(black); }, "setBorderColor", 0},
        {"border integer already set", [&] { title->setBorderColorI(0xFF000000u); }, "setBorderColor", 1},
        {"border colour new", [&] { title->setBorderColor(QColor(255, 0, 0)); }, "setBorderColor", 1},
        {"shadow colour already set", [&] { title->setShadowColor(blue); }, "setShadowColor", 0},
        {"shadow integer already set", [&] { title->setShadowColorI(0xFF0000FFu); }, "setShadowColor", 1},
        {"shadow colour new", [&] { title->setShadowColor(QColor(0, 255, 0)); }, "setShadowColor", 1},
        {"text colour already set", [&] { title->setTextColor(QColor(255, 255, 255)); }, "setTextColor", 1},
        {"insert", [&] { title->insert(true); }, "insert", 0},
    };
    for (const Case& c : cases) {
        // Each row starts from zero, so calls from an earlier row cannot count towards this one.
        recording->calls.clear();
        c.call();
        EXPECT_EQ(recording->calls[c.modelSetter], c.writes) << c.what;
    }
    EXPECT_EQ(title->getBorderColorI(), 0xFFFF0000u);
    EXPECT_EQ(title->getShadowColorI(), 0xFF00FF00u);
    // insert reaches nothing at all.
    recording->calls.clear();
    title->insert(false);
    EXPECT_EQ(recording->Total(), 0);
    EXPECT_EQ(title->getText(), QStringLiteral("Hi"));
}

TEST_F(MarkWrapper, AnimationTimesKeepWithinTheClip) {
    struct Case {
        int clipMs;
        bool setIn;  // else the out time
        int inMs, outMs, request;
        int storedIn, storedOut;
        // True when the other time had to give way, not when the request itself was cut: the last
        // row cuts 15000 to 10000 and still expects false.
        bool shortened;
        int max;
    };
    // The requested time wins and the other gives way, with 10 ms kept free. In the first row 4500
    // of 5000 leaves 500, less 10 is 490, so the out time drops from 1000 to 490. In the third
    // 2000 + 1000 fits and nothing changes. In the last the request stops at the maximum of 10000,
    // although the clip is 30000 long.
    const Case cases[] = {
        {5000, true, 3000, 1000, 4500, 4500, 490, true, 5000},
        {5000, false, 3000, 1000, 4000, 990, 4000, true, 5000},
        {5000, true, 1000, 1000, 2000, 2000, 1000, false, 5000},
        {30000, true, 500, 700, 15000, 10000, 700, false, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clipMs << (c.setIn ? " in " : " out ") << c.request);
        auto title = Title(c.clipMs);
        ASSERT_NE(title, nullptr);
        // Clearing the out time first keeps whatever the template set from interfering with the in
        // time. Both starting times fit together in each row, which the two ASSERTs confirm before
        // the real request is made.
        title->setOutFilterTime(0);
        title->setInFilterTime(c.inMs);
        title->setOutFilterTime(c.outMs);
        ASSERT_EQ(title->getInFilterTime(), c.inMs);
        ASSERT_EQ(title->getOutFilterTime(), c.outMs);
        const bool shortened =
            c.setIn ? title->setInFilterTime(c.request) : title->setOutFilterTime(c.request);
        EXPECT_EQ(shortened, c.shortened);
        EXPECT_EQ(title->getInFilterTime(), c.storedIn);
        EXPECT_EQ(title->getOutFilterTime(), c.storedOut);
        EXPECT_EQ(title->inFilterMax(), c.max);
        EXPECT_EQ(title->outFilterMax(), c.max);
    }
    // The animation types pass through (the template's in 1, out 12).
    auto title = Title(5000);
    EXPECT_EQ(title->getInFilter(), 1);
    EXPECT_EQ(title->getOutFilter(), 12);
    title->setInFilter(3);
    EXPECT_EQ(title->getInFilter(), 3);
}

TEST_F(MarkWrapper, TypingAndMouseOnThePreviewReachTheDelegateWhileTheWrapperLives) {
    auto title = Title(5000);
    ASSERT_NE(title, nullptr);
    auto panel = std::make_unique<RecordingTextPanel>();
    Type("!");  // without a delegate: dropped
    title->setDelegate(panel.get());
    EXPECT_EQ(title->delegate(), panel.get());
    Type("?");
    // One typed character gives several reports. The first is an empty text with type 0 and the
    // last the whole text with type 1; others may come between, so only the two ends are compared.
    ASSERT_GE(panel->texts.size(), 2u);
    EXPECT_EQ(panel->texts.front(), std::make_pair(QStringLiteral(""), 0));
    // Compared with the title's own text, which also holds the "!" typed while no delegate was
    // set: only its report was dropped, not the character.
    EXPECT_EQ(panel->texts.back(), std::make_pair(title->getText(), 1));
    EXPECT_TRUE(panel->texts.back().first.contains(QLatin1Char('?')));

    const float point[2] = {0.5f, 0.5f};
    SubtitleMouseEvent(AttributeOf(last), 0, point, false, true);
    SubtitleMouseEvent(AttributeOf(last), 2, point, false, false);
    // Compared without running the event loop: on the GUI thread mouse events arrive within the
    // call. The first number and the last flag of each call come through unchanged.
    EXPECT_EQ(panel->mouse, (std::vector<std::pair<int, bool>>{{0, true}, {2, false}}));

    // The panel goes first: the wrapper forgets it.
    panel.reset();
    // Without this the typing that follows would call into a destroyed panel.
    EXPECT_EQ(title->delegate(), nullptr);
    Type("a");

    // The wrapper goes: the text view keeps its callbacks, which now find nothing.
    auto second = std::make_unique<RecordingTextPanel>();
    title->setDelegate(second.get());
    title.reset();
    // The second panel is still alive here, so its empty lists show that the released wrapper
    // stops the reports, and not a missing delegate.
    Type("b");
    SubtitleMouseEvent(AttributeOf(last), 0, point, false, true);
    EXPECT_TRUE(second->texts.empty());
    EXPECT_TRUE(second->mouse.empty());
}

TEST_F(MarkWrapper, TypingReportedOnAnotherThreadReachesTheDelegateOnTheGuiThread) {
    auto title = Title(5000);
    ASSERT_NE(title, nullptr);
    RecordingTextPanel panel;
    title->setDelegate(&panel);
    std::thread worker([this] { Type("w"); });
    // After the join the typing is finished and its report can only be waiting in the queue, so
    // the emptiness check is exact and panel.texts is not touched by two threads at once.
    worker.join();
    EXPECT_TRUE(panel.texts.empty());  // queued, never run on the worker
    // Runs the event loop until the queued reports are delivered, the first and the last at least.
    ASSERT_TRUE(SpinUntil([&] { return panel.texts.size() >= 2; }));
    EXPECT_TRUE(panel.onGuiThread);
    EXPECT_EQ(panel.texts.front(), std::make_pair(QStringLiteral(""), 0));
    EXPECT_EQ(panel.texts.back(), std::make_pair(QStringLiteral("Hiw"), 1));

    // Released while the report waits: it finds nothing.
    std::thread late([this] { Type("z"); });
    late.join();
    // Counted after the worker has finished and before any event runs, so the report of "z" is not
    // included and would show as growth below.
    const size_t seen = panel.texts.size();
    title.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.texts.size(), seen);
}

TEST_F(MarkWrapper, UndoneEditIsReadAgainAfterReload) {
    auto title = Title(5000);
    ASSERT_NE(title, nullptr);
    RecordingTextPanel panel;
    title->setDelegate(&panel);
    // false before the change and true after it enclose one undo step, which Undo() then takes
    // back as a whole.
    title->applyAttributeChanged(false);
    title->setText(QStringLiteral("Edited"));
    title->applyAttributeChanged(true);
    Undo();  // the attribute copies its earlier state: a new text view
    // Undo leaves the wrapper on the earlier text view; reload connects it to the present one. The
    // checks below cover reading, writing and the callbacks, since all three have to move over.
    title->reload();
    EXPECT_EQ(title->getText(), QStringLiteral("Hi"));
    title->setText(QStringLiteral("Again"));
    // Read through the library and not the wrapper, which shows that the write reached the clip's
    // present attribute.
    EXPECT_EQ(SubtitleCurrentContent(AttributeOf(last)), u"Again");
    // Typing on the new text view still reaches the panel.
    panel.texts.clear();
    Type("!");
    ASSERT_FALSE(panel.texts.empty());
    EXPECT_EQ(panel.texts.back(), std::make_pair(QStringLiteral("Again!"), 1));

    // After reset nothing is reached and neutral values are read.
    title->reset();
    title->setText(QStringLiteral("Nothing"));
    EXPECT_EQ(title->getText(), QStringLiteral(""));
    EXPECT_EQ(title->getFrame(), QRectF());
    EXPECT_FALSE(title->setInFilterTime(100));
    // The clip keeps the typed text, so the setText after reset did not reach it.
    EXPECT_EQ(SubtitleCurrentContent(AttributeOf(last)), u"Again!");
}

TEST_F(MarkWrapper, PresetStyleRefreshesTheClipOnALaterTurn) {
    auto title = Title(5000);
    ASSERT_NE(title, nullptr);
    // Preset 0 is used below, so the list must not be empty.
    ASSERT_GT(MarkPropertyMgrWrapper::Styles(), 0);
    ListenerCount listener;
    AttributeOf(last)->AddListener(&ListenerCount::Callback, &listener);
    MarkPropertyMgrWrapper::SetStyle(0, title.get());
    EXPECT_EQ(title->getBorderColorI(), 0xFFFF0000u);  // preset 0's red border
    EXPECT_EQ(title->getShadowType(), 7u);
    // The new values can be read at once, but the clip's listeners have not been told yet: that
    // waits for the event loop.
    EXPECT_EQ(listener.calls, 0);
    QCoreApplication::processEvents();
    // A single notification, although the preset changed at least the border colour and the shadow
    // type.
    EXPECT_EQ(listener.calls, 1);
    MarkPropertyMgrWrapper::SetStyle(0, nullptr);  // no wrapper: nothing

    // Released before the later turn: the clip still hears of the change.
    title->setStyle(0);
    title.reset();
    QCoreApplication::processEvents();
    // One more than before: the refresh outlives the wrapper that asked for it, and the call with
    // a null wrapper queued none.
    EXPECT_EQ(listener.calls, 2);
}

}  // namespace
}  // namespace proptest
