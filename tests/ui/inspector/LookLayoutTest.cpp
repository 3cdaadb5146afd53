// The look modules' layout: every name button is its title's width in the 13-point font plus 10, and
// the captions of each group come out as wide as the widest of the group.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include <functional>
#include <memory>
#include <vector>

#include "LookTestSupport.h"
#include "inspector/ColorsOpt.h"
#include "inspector/CompositingOpt.h"
#include "inspector/FishEyeOpt.h"
#include "inspector/GreenScreenOpt.h"
#include "inspector/InspectorModuleTable.h"

namespace inspectortest {
namespace {

// Checks sizes that the modules settle without any clip: no property wrapper is set and nothing is
// shown. The first part builds each module through the module table and fits its name button; the
// second builds three modules directly and compares the captions of each group.
TEST(LookLayout, NameButtonsFitTheirTitlesAndCaptionGroupsShareTheWidest) {
    EnsureBuiltinInspectorModules();
    for (int code : {MODULE_TRANSPARENCY, MODULE_COMPOSITING, MODULE_GREEN_SCREEN, MODULE_COLORS, MODULE_FISH_EYE}) {
        std::unique_ptr<StackDiscloseViewController> module(MakeInspectorModule(code, 2));
        ASSERT_NE(module, nullptr) << code;
        EXPECT_EQ(module->moduleCode(), code);
        module->disclosureNameButtonSizeToFit();
        EXPECT_EQ(module->disclosureNameButton()->width(), NameButtonWidth(module->disclosureNameButton())) << code;
    }

    GreenScreenOpt chroma;
    ColorsOpt colours;
    FishEyeOpt lens;
    // Each inner list is one group of captions that must line up; widths are not compared between
    // groups.
    const std::vector<std::vector<QLabel*>> groups = {
        {chroma.chromaColorLabel(), chroma.row(0).label, chroma.row(1).label},
        {colours.row(0).label, colours.row(1).label, colours.row(2).label},
        {lens.fovsLabel(0), lens.fovsLabel(1), lens.fovsLabel(2)},
        {lens.cameraLabel(), lens.cameraViewLabel()},
    };
    for (size_t g = 0; g < groups.size(); ++g) {
        int widest = 0;
        for (QLabel* label : groups[g]) {
            widest = std::max(widest, label->sizeHint().width());
        }
        for (QLabel* label : groups[g]) {
            // Equal minimum and maximum widths mean that the layout can neither stretch nor
            // squeeze a caption. With size hints of 40, 52 and 47, all three must be fixed at 52.
            EXPECT_EQ(label->minimumWidth(), widest) << g << " " << label->objectName().toStdString();
            EXPECT_EQ(label->maximumWidth(), widest) << g << " " << label->objectName().toStdString();
        }
    }
}

}  // namespace
}  // namespace inspectortest
