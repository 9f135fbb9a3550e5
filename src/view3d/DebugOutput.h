#pragma once
// Diagnostic lines meant for a developer, not the user ("debugger output"). They are dropped
// unless a sink is installed or ARDELIO_DEBUG is set in the environment (then they go to stderr).

#include <functional>
#include <string>
#include <string_view>

namespace ardelio {

using DebugSink = std::function<void(std::string_view line)>;

// Installs the sink for the process and returns the previous one (empty = default behaviour).
DebugSink SetDebugSink(DebugSink sink);

// Writes one raw line.
void DebugOutput(std::string_view line);

// "Vorlane: function: <where>; line: <line>; <message>"
std::string DiagnosticLine(std::string_view where, int line, std::string_view message);
void DebugDiagnostic(std::string_view where, int line, std::string_view message);

}  // namespace ardelio
