/*
 * Finds a folder of sample catalogues and copies into the data root each of its top-level folders
 * that the root lacks. SampleCatalogueSource tries the environment variable first, then the build
 * and install folders compiled in. It returns "" when none is a folder. Each copy goes to a
 * ".installing" folder beside its target and is renamed into place only when complete.
 */
#include "catalogue/SampleCatalogue.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace ardelio {

namespace fs = std::filesystem;

namespace {

bool IsFolder(const std::string& path) {
    std::error_code error;
    // An error while checking counts as no folder, so a source that cannot be inspected is
    // skipped.
    return !path.empty() && fs::is_directory(path, error);
}

}  // namespace

std::string SampleCatalogueSource() {
    // The environment variable wins only when it names an existing folder; otherwise the
    // compiled-in paths are tried.
    if (const char* env = std::getenv("ARDELIO_SAMPLE_DATA"); env && IsFolder(env)) return env;
#ifdef ARDELIO_SAMPLE_DATA_DIR
    if (IsFolder(ARDELIO_SAMPLE_DATA_DIR)) return ARDELIO_SAMPLE_DATA_DIR;
#endif
#ifdef ARDELIO_SAMPLE_INSTALL_DIR
    if (IsFolder(ARDELIO_SAMPLE_INSTALL_DIR)) return ARDELIO_SAMPLE_INSTALL_DIR;
#endif
    return {};
}

bool InstallSampleCatalogueIfMissing(const std::string& dataRoot) {
    const std::string source = SampleCatalogueSource();
    if (source.empty() || dataRoot.empty()) return false;
    std::error_code error;
    fs::create_directories(dataRoot, error);
    bool ok = true;
    for (const auto& entry : fs::directory_iterator(source, error)) {
        // Loose files in the source are not installed; only folders are.
        if (!entry.is_directory()) continue;
        const fs::path target = fs::path(dataRoot) / entry.path().filename();
        // A folder already present, even an incomplete one, is never replaced.
        if (fs::exists(target, error)) continue;
        // Copied beside the target first, so that an interrupted copy is never taken for a catalogue.
        const fs::path partial = target.string() + ".installing";
        // Clears a staging folder left by an earlier interrupted install before copying again.
        fs::remove_all(partial, error);
        std::error_code copyError;
        fs::copy(entry.path(), partial, fs::copy_options::recursive, copyError);
        if (!copyError) fs::rename(partial, target, copyError);
        if (copyError) {
            fs::remove_all(partial, error);
            ok = false;
        }
    }
    // The shared error code is overwritten by every call that takes it, so it reflects the last of
    // them; copy and rename errors are kept apart in copyError and recorded in ok.
    return ok && !error;
}

}  // namespace ardelio
