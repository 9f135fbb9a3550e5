/*
 * Sends diagnostic lines to an installed sink, kept in a function-local static so it exists before
 * first use. Without one, lines go to stderr only when ARDELIO_DEBUG is set.
 */
#include "view3d/DebugOutput.h"

#include <cstdlib>
#include <iostream>

namespace ardelio {

namespace {
DebugSink& Sink() {
    static DebugSink sink;
    return sink;
}
}  // namespace

DebugSink SetDebugSink(DebugSink sink) {
    DebugSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}

void DebugOutput(std::string_view line) {
    if (Sink()) {
        Sink()(line);
        return;
    }
    // The environment is read once, at the first line no sink takes; later changes to the variable
    // are not seen.
    static const bool toStderr = std::getenv("ARDELIO_DEBUG") != nullptr;
    if (toStderr) std::cerr << line << '\n';
}

std::string DiagnosticLine(std::string_view where, int line, std::string_view message) {
    std::string text = "Vorlane: function: ";
    text += where;
    text += "; line: ";
    text += std::to_string(line);
    text += "; ";
    text += message;
    return text;
}

void DebugDiagnostic(std::string_view where, int line, std::string_view message) {
    DebugOutput(DiagnosticLine(where, line, message));
}

}  // namespace ardelio
