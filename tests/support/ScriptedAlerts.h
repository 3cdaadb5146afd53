#pragma once
// Answers the engine's and the interface's questions from a script, keeping what was asked.

#include <string>
#include <vector>

#include "app/AlertService.h"

// Answers every question with the next scripted answer (1000 when none is left) and keeps the texts.
class ScriptedAlerts : public AlertService {
public:
    int RunModal(const std::string& text, const std::vector<std::string>& buttons) override {
        texts.push_back(text);
        buttonSets.push_back(buttons);
        if (answers.empty()) {
            return 1000;
        }
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    std::vector<int> answers;
    std::vector<std::string> texts;
    std::vector<std::vector<std::string>> buttonSets;
};
