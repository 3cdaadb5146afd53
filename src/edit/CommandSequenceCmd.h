#pragma once
// Several commands run as one undoable step. Each step is made just before it first runs, so it
// sees what the steps before it changed; a step that is not made or applies nothing is dropped.
// Redo runs the kept steps again in order, undo reverts them in reverse order.

#include <functional>
#include <vector>

#include "base/CBaseCommand.h"

class CommandSequenceCmd : public CBaseCommand {
public:
    // Answers the step's command (owned by the sequence from then on) or null for nothing to do.
    using StepMaker = std::function<CBaseCommand*()>;

    explicit CommandSequenceCmd(const char* name) : name_(name) {}
    ~CommandSequenceCmd() override;
    CommandSequenceCmd(const CommandSequenceCmd&) = delete;
    CommandSequenceCmd& operator=(const CommandSequenceCmd&) = delete;

    void AddStep(StepMaker maker) { makers_.push_back(std::move(maker)); }

    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return name_; }

    size_t GetStepCount() const { return steps_.size(); }

private:
    const char* name_;
    std::vector<StepMaker> makers_;
    std::vector<CBaseCommand*> steps_;
};
