// The subtitle placement modules over a stand-in document: the active dialogue takes the slider's
// or button's value, the captions show it, no undo step is made; without an active dialogue
// nothing changes.
#include <gtest/gtest.h>

#include <QPushButton>

#include <map>
#include <memory>

#include "PropertyWrapperFixture.h"
#include "bridge/PropertyMgrBaseWrapper.h"
#include "controls/StepSlider.h"
#include "inspector/SubtitleOptions.h"

namespace {

// Brace initialisation further down fills these fields by position, so their order matters:
// rotation, scale, x, y, alignment.
struct Dialogue {
    double rotation = 0.0;
    double scale = 1.0;
    double posX = 0.5;
    double posY = 0.9;
    int alignment = 2;
};

// Holds a reference and no copy, so every setter writes straight into the document's map entry,
// where the tests read it back. The entry has to outlive the handle; std::map keeps references
// valid when other entries are added.
class DialogueHandle : public InspectorDialogue {
public:
    explicit DialogueHandle(Dialogue& d) : d_(d) {}
    double rotation() const override { return d_.rotation; }
    void setRotation(double v) override { d_.rotation = v; }
    double scale() const override { return d_.scale; }
    void setScale(double v) override { d_.scale = v; }
    double posX() const override { return d_.posX; }
    void setPosX(double v) override { d_.posX = v; }
    double posY() const override { return d_.posY; }
    void setPosY(double v) override { d_.posY = v; }
    void setAlignment(int a) override { d_.alignment = a; }

private:
    Dialogue& d_;
};

// One object plays both roles: the module receives it as its property wrapper, and it also answers
// as the subtitle document.
class DocumentWrapper : public PropertyMgrBaseWrapper, public InspectorSubtitleDocument {
public:
    explicit DocumentWrapper(TimelineClipMirror* clip) : PropertyMgrBaseWrapper(nullptr, clip) {}
    int activeDialog() const override { return active; }
    std::shared_ptr<InspectorDialogue> getDialogProperty(int index) override {
        // Counts each request, including those that find no dialogue.
        ++handles;
        // find is used because operator[] would create a default dialogue for an unknown index,
        // and the case without an active dialogue could no longer be tested.
        const auto it = dialogues.find(index);
        return it != dialogues.end() ? std::make_shared<DialogueHandle>(it->second) : nullptr;
    }
    std::map<int, Dialogue> dialogues;
    int active = 0;
    int handles = 0;
};

// Dialogue 1 is active and differs from the defaults of dialogue 0 in its rotation, scale and
// position, so reading or writing the wrong one shows up.
TEST(SubtitleOptions, TheTransformSlidersMoveTheActiveDialogue) {
    proptest::PropertyClip clip(nullptr, nullptr);
    clip.kind = CLIP_KIND_TEXT;
    auto document = std::make_shared<DocumentWrapper>(&clip);
    document->dialogues[0] = Dialogue{};
    document->dialogues[1] = Dialogue{10.0, 1.5, 0.25, 0.75, 2};
    document->active = 1;
    SBTransformOpt module;
    // Before a wrapper is set, the captions are disabled and empty.
    EXPECT_FALSE(module.posXField()->isEnabled());
    EXPECT_TRUE(module.rotateField()->text().isEmpty());
    module.setPropertyWrapper(document);
    module.reloadParams();
    EXPECT_EQ(module.rotateField()->text(), QStringLiteral("10.00"));
    EXPECT_EQ(module.scaleField()->text(), QStringLiteral("1.50%"));
    EXPECT_EQ(module.posYField()->text(), QStringLiteral("0.75"));
    EXPECT_DOUBLE_EQ(module.posXSlider()->doubleValue(), 0.25);

    struct Case {
        StepSlider* slider;
        double value;
        // A pointer to member lets one loop check a different field for each slider.
        double Dialogue::*field;
        QLabel* caption;
        const char* text;
    };
    const std::vector<Case> cases = {
        {module.rotateSlider(), 45.0, &Dialogue::rotation, module.rotateField(), "45.00"},
        {module.scaleSlider(), 2.0, &Dialogue::scale, module.scaleField(), "2.00%"},
        {module.posXSlider(), 0.4, &Dialogue::posX, module.posXField(), "0.40"},
        {module.posYSlider(), 0.6, &Dialogue::posY, module.posYField(), "0.60"},
    };
    for (const Case& c : cases) {
        // Sets the value and then fires the slider's action, so the change reaches the module as
        // if the user had made it.
        c.slider->setDoubleValue(c.value);
        c.slider->sendAction();
        EXPECT_DOUBLE_EQ(document->dialogues[1].*c.field, c.value) << c.text;
        EXPECT_EQ(c.caption->text(), QString::fromLatin1(c.text));
    }
    EXPECT_DOUBLE_EQ(document->dialogues[0].rotation, 0.0);  // only the active dialogue
    // Placement edits do not mark the module as changed, even after all four sliders have moved.
    EXPECT_FALSE(module.optionDoesChanged());

    // No active dialogue: nothing changes.
    document->active = 5;
    // Index 5 has no entry, so the lookup gives null. The slider now stands at 90, but the
    // dialogue and the caption must both keep 45.
    module.rotateSlider()->setDoubleValue(90.0);
    module.rotateSlider()->sendAction();
    EXPECT_DOUBLE_EQ(document->dialogues[1].rotation, 45.0);
    EXPECT_EQ(module.rotateField()->text(), QStringLiteral("45.00"));
}

TEST(SubtitleOptions, ThePositionButtonsSetTheAlignmentOfTheirTag) {
    proptest::PropertyClip clip(nullptr, nullptr);
    auto document = std::make_shared<DocumentWrapper>(&clip);
    document->dialogues[0] = Dialogue{};
    SBPositionOpt module;
    module.setPropertyWrapper(document);
    // Later lines use front() and back(), which need a filled list, so a wrong count ends the test
    // here.
    ASSERT_EQ(module.positionButtons().size(), 9u);
    for (QPushButton* button : module.positionButtons()) {
        button->click();
        // Each button carries its alignment value in its "tag" property. The result is read from
        // the document because the handle offers no getter for it.
        EXPECT_EQ(document->dialogues[0].alignment, button->property("tag").toInt());
    }
    // Nine clicks, nine requests: the module fetches the handle anew for each change and does not
    // keep one, so it follows a change of the active dialogue. This is checked before the extra
    // click below, which could add to the count.
    EXPECT_EQ(document->handles, 9);  // a new handle on every change
    document->active = 3;
    module.positionButtons().front()->click();
    // Index 3 does not exist, so the click on the first button is lost and the alignment is still
    // that of the last button clicked in the loop.
    EXPECT_EQ(document->dialogues[0].alignment, module.positionButtons().back()->property("tag").toInt());
}

}  // namespace
