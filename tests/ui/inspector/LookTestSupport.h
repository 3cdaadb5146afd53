#pragma once
// What the look option tests share: showing a module over a wrapper, the overlay clip, a scripted
// colour chooser and picking a pop-up entry as a person does.

#include <QComboBox>
#include <QFontMetrics>
#include <QPushButton>

#include <memory>
#include <optional>
#include <vector>

#include "ClipOptionsSupport.h"
#include "InspectorFixture.h"
#include "controls/JCocoaColorPanel.h"

namespace inspectortest {

template <typename Module>
std::unique_ptr<Module> ShowModule(std::shared_ptr<PropertyMgrBaseWrapper> wrapper, int width = 380) {
    auto module = std::make_unique<Module>();
    module->resize(width, module->sizeHint().height());
    module->setPropertyWrapper(std::move(wrapper));
    module->show();
    module->reloadParams();
    return module;
}

class LookTest : public InspectorTest {
protected:
    // The red/blue clip on the overlay track from 0 and its video wrapper.
    std::shared_ptr<VideoPropertyMgrWrapper> OverlayF() {
        clipO = PlaceFile(RedBlue(), proptest::kOverlayRow, 0.0);
        auto w = clipO != nullptr ? VideoPropertyMgrWrapper::create(player, clipO) : nullptr;
        EXPECT_NE(w, nullptr);
        return w;
    }
    proptest::PropertyClip* clipO = nullptr;
};

class ScriptedChooser : public ColorChooser {
public:
    std::optional<QColor> chooseColor(const QColor& start) override {
        starts.push_back(start);
        return answer;
    }
    std::optional<QColor> answer;
    std::vector<QColor> starts;
};

// Installs a chooser for the scope.
class ChooserScope {
public:
    explicit ChooserScope(ColorChooser* chooser) : previous_(InstallColorChooser(chooser)) {}
    ~ChooserScope() { InstallColorChooser(previous_); }

private:
    ColorChooser* previous_;
};

// Picks entry `index` of a pop-up as a person does (the pop-up tells its owner it was activated).
inline void ChoosePopupEntry(QComboBox* popup, int index) {
    popup->setCurrentIndex(index);
    Q_EMIT popup->activated(index);
}

// Clicks a check box on its box (its centre may lie beyond its text in a stretched cell).
inline void ClickCheckBox(QAbstractButton* box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

// The width a module's name button must have: its title in the 13-point font plus 10.
inline int NameButtonWidth(const QPushButton* button) {
    QFont font = button->font();
    font.setPointSize(13);
    return QFontMetrics(font).horizontalAdvance(button->text()) + 10;
}

}  // namespace inspectortest
