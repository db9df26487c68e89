#pragma once
// A disk-error box for file tests: answers from a script (Fail once it is used
// up) and records every error it was shown.

#include <deque>
#include <vector>

#include "platform/files.hpp"

namespace tql::testing {

class ScriptedDiskHook final : public platform::CriticalErrorHook {
public:
    std::deque<platform::DiskErrorAnswer> answers;
    std::vector<int> seen;

    platform::DiskErrorAnswer diskError(int errnum) override
    {
        seen.push_back(errnum);
        if (answers.empty()) return platform::DiskErrorAnswer::Fail;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

}  // namespace tql::testing
