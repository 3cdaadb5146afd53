#pragma once
// The text editor's control groups over the real subtitle model: a subtitle file clip on the real
// timeline over a generated ".ass" of three lines (line 1 with braces and a line break, line 2 with
// an animation, line 3 from 1000 to 4000 ms), its document wrapper inside an open sub-edit (each
// closed change bracket one step of the private undo stack), and a host double standing for the
// editor: it hands the groups the line in hand and counts what they ask of the editor.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "SubtitleClipFixture.h"
#include "base/CommandManager.h"
#include "bridge/SubtitleDailogPropertyMgrWrapper.h"
#include "bridge/SubtitleDocPropertyMgrWrapper.h"
#include "subeditors/text/TextEditHost.h"

namespace texttest {

class TextHostDouble : public TextEditHost {
public:
    SubtitleDocPropertyMgrWrapper* document() const override { return doc.get(); }
    SubtitleDailogPropertyMgrWrapper* dialogue() const override { return line.get(); }
    void beginChange() override {
        ++opened;
        doc->applyAttributeChanged(false);
    }
    void endChange() override {
        ++closed;
        doc->applyAttributeChanged(true);
    }
    void refresh() override { ++refreshes; }
    void setupDialogue() override {
        ++setups;
        if (reloadAll) {
            reloadAll();
        }
    }
    void setupAnimate() override { ++animateSetups; }
    void playFromStart() override { ++plays; }

    // Makes line `index` the line in hand (a fresh wrapper; null outside the document).
    void Select(int index) {
        lineIndex = index;
        line = doc != nullptr ? doc->getDialogProperty(index) : nullptr;
    }
    // The steps of the sub-edit, counted on the real undo stack: all are undone and redone again,
    // then the document is read again and the line in hand fetched anew.
    int Steps() {
        CommandManager* manager = doc->c_subCommandManager();
        int steps = 0;
        while (manager != nullptr && manager->CanUndo()) {
            doc->subUndo();
            ++steps;
        }
        for (int i = 0; i < steps; ++i) {
            doc->subRedo();
        }
        doc->reload();
        Select(lineIndex);
        return steps;
    }

    std::shared_ptr<SubtitleDocPropertyMgrWrapper> doc;
    std::shared_ptr<SubtitleDailogPropertyMgrWrapper> line;
    int lineIndex = 0;
    int opened = 0;
    int closed = 0;
    int refreshes = 0;
    int setups = 0;
    int animateSetups = 0;
    int plays = 0;
    std::function<void()> reloadAll;
};

// The generated document: 1920 x 1080, one style, three lines.
inline std::string ThreeLineAss() {
    return "[Script Info]\nScriptType: v4.00+\nPlayResX: 1920\nPlayResY: 1080\n\n[V4+ Styles]\n"
           "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, "
           "Bold, "
           "Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, "
           "Alignment, MarginL, MarginR, MarginV, Encoding\n"
           "Style: Default,Liberation "
           "Sans,60,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,"
           "1,2,2,2,10,10,10,1\n\n[Events]\n"
           "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
           "Dialogue: 0,0:00:00.00,0:00:03.00,Default,,0,0,0,,a\\{b\\}\\Nc\n"
           "Dialogue: 0,0:00:00.50,0:00:03.00,Default,,0,0,0,,Animated\n"
           "Dialogue: 0,0:00:01.00,0:00:04.00,Default,,0,0,0,,Timed\n";
}

class TextGroupTest : public proptest::SubtitleClipTest {
protected:
    void SetUp() override {
        SubtitleClipTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        clip = PlaceSubtitleFile(ThreeLineAss(), 0.0);
        ASSERT_NE(clip, nullptr);
        host.doc = SubtitleDocPropertyMgrWrapper::create(player, clip);
        ASSERT_NE(host.doc, nullptr);
        ASSERT_EQ(host.doc->nbDialog(), 3);
        // Line 2 has an animation before the editor opens.
        host.doc->getDialogProperty(1)->setAnimateType(3);
        host.doc->beginEditPropertyInSubEditor(nullptr);
        host.Select(0);
        window = std::make_unique<QWidget>();
        window->resize(360, 720);
    }
    void TearDown() override {
        window.reset();
        if (host.doc != nullptr) {
            host.doc->endEditPropertyInSubEditor(nullptr, false);
        }
        host.line.reset();
        host.doc.reset();
        SubtitleClipTest::TearDown();
    }

    proptest::PropertyClip* clip = nullptr;
    TextHostDouble host;
    std::unique_ptr<QWidget> window;
};

}  // namespace texttest
