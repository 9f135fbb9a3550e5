#pragma once
// The Khronos glTF validator run on a written model: node with the script that scripts/setup
// installs (its path comes from the build's settings). A missing validator is a failure that says
// how to install it, never a skip.

#include <nlohmann/json.hpp>
#include <string>

#include "CliRunner.h"

namespace ardelio::testing {

struct GltfValidation {
    bool ran = false;  // the validator ran and gave a report
    int errors = -1;
    int warnings = -1;
    std::string report;  // its whole report, or why it did not run
};

inline GltfValidation ValidateGltf(const std::string& path) {
    GltfValidation result;
    const std::string node = ARDELIO_NODE;
    if (node.empty() || node.ends_with("NOTFOUND")) {
        result.report = "node is missing: run scripts/setup, which installs nodejs and the validator";
        return result;
    }
    const CliOutcome outcome = RunExecutable({node, ARDELIO_GLTF_VALIDATOR, path});
    const auto report = nlohmann::json::parse(outcome.out, nullptr, false);
    if (report.is_discarded() || !report.contains("issues")) {
        result.report =
            "the validator did not run (scripts/setup installs it with npm ci in "
            "tools/gltf-validator): exit " +
            std::to_string(outcome.exitCode) + "\n" + outcome.err + outcome.out;
        return result;
    }
    result.ran = true;
    result.errors = report["issues"].value("numErrors", -1);
    result.warnings = report["issues"].value("numWarnings", -1);
    result.report = outcome.out;
    return result;
}

}  // namespace ardelio::testing
