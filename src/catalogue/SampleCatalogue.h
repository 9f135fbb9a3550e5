#pragma once
// The sample catalogues that ship with Ardelio, copied into an empty data root on first start so
// that the program works with no catalogue server.

#include <string>

namespace ardelio {

// Where the generated sample catalogues are: $ARDELIO_SAMPLE_DATA, else the build's
// sample-data folder, else the installed share/ardelio/sample-data; "" when none exists.
std::string SampleCatalogueSource();

// Copies every catalogue folder of the sample (DATAORV, …) that dataRoot lacks. Existing folders
// are never touched. False when there is no sample or a copy failed.
bool InstallSampleCatalogueIfMissing(const std::string& dataRoot);

}  // namespace ardelio
