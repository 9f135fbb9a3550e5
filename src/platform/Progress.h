#pragma once
// The one way a long task shows how far it is: the catalogue loads, the tile catalogue load and
// downloads all report through it; the window shows it (status window, download meter), the
// command-line tool and the tests record or ignore it.

#include <string>
#include <string_view>
#include <vector>

namespace ardelio {

class Progress {
public:
    virtual ~Progress() = default;
    // A task starts (or learns its size): positions run from minimum to maximum.
    virtual void Begin(long long minimum, long long maximum, std::string_view text) = 0;
    virtual void Step(long long position, std::string_view text) = 0;
    // The task is over; the text says how it ended.
    virtual void End(std::string_view text) = 0;
    // Whether the user asked to stop the task; tasks that can stop ask between their steps.
    virtual bool Cancelled() const { return false; }
};

// Remembers what was reported, for tests.
class RecordedProgress : public Progress {
public:
    void Begin(long long minimum, long long maximum, std::string_view text) override {
        this->minimum = minimum;
        this->maximum = maximum;
        position = minimum;
        begun.emplace_back(text);
    }
    void Step(long long at, std::string_view text) override {
        position = at;
        ++steps;
        lastText = text;
    }
    void End(std::string_view text) override { ended.emplace_back(text); }
    bool Cancelled() const override { return cancel; }

    long long minimum = 0, maximum = 0, position = 0;
    int steps = 0;
    std::string lastText;
    std::vector<std::string> begun, ended;
    bool cancel = false;
};

}  // namespace ardelio
