#pragma once
// Option modules that record what their panel asks of them, registered under any module codes for
// the length of a test (the library's own modules come back afterwards).

#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <map>
#include <vector>

#include "inspector/InspectorModuleTable.h"
#include "inspector/StackDiscloseViewController.h"

class RecordingModule : public StackDiscloseViewController {
public:
    explicit RecordingModule(int code) : StackDiscloseViewController(code, QStringLiteral("Module %1").arg(code)) {
        auto* layout = new QVBoxLayout(disclosedView());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* content = new QWidget(disclosedView());
        content->setFixedHeight(40);
        layout->addWidget(content);
        finishBody();
    }
    void reloadParams() override { ++reloads; }
    void reloadParamOutSide() override { ++outsideReloads; }
    bool optionDoesChanged() override { return changed; }
    void setDialogIndex(int index) override { dialogIndex = index; }
    void setOpBlock(std::function<void(int)> block) override { opBlock = std::move(block); }
    void reloadDialog() override { ++dialogReloads; }

    int reloads = 0;
    int outsideReloads = 0;
    int dialogReloads = 0;
    int dialogIndex = -1;
    bool changed = false;
    std::function<void(int)> opBlock;
};

// Registers recording modules under `codes` (every code 0 to 25 by default) and restores the
// library's table at its end.
class RecordingModuleScope {
public:
    explicit RecordingModuleScope(std::vector<int> codes = AllCodes()) : codes_(std::move(codes)) {
        // Exactly these codes have a module while the scope lives.
        EnsureBuiltinInspectorModules();
        for (int code : AllCodes()) {
            RegisterInspectorModule(code, {});
        }
        for (int code : codes_) {
            RegisterInspectorModule(code, [code](int) -> StackDiscloseViewController* { return new RecordingModule(code); });
        }
    }
    ~RecordingModuleScope() {
        for (int code : AllCodes()) {
            RegisterInspectorModule(code, {});
        }
        RegisterBuiltinInspectorModules();
    }
    static std::vector<int> AllCodes() {
        std::vector<int> codes;
        for (int code = 0; code <= 25; ++code) {
            codes.push_back(code);
        }
        return codes;
    }

private:
    std::vector<int> codes_;
};

inline std::vector<int> CodesOf(const std::vector<StackDiscloseViewController*>& modules) {
    std::vector<int> codes;
    for (const StackDiscloseViewController* module : modules) {
        codes.push_back(module->moduleCode());
    }
    return codes;
}
