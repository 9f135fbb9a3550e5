// Writes the sample catalogues that Ardelio installs into an empty data root.
// Usage: ardelio-samplecatalogue OUTPUT_FOLDER

#include <cstdio>
#include <string>

#include "SampleWriters.h"

int main(int argc, char** argv) {
    // Usage errors exit with 2, which keeps them apart from write failures, which exit with 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: ardelio-samplecatalogue OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string out = argv[1];
    if (!ardelio::sample::WriteElementsCatalogue(out)) {
        std::fprintf(stderr,
                     "ardelio-samplecatalogue: the elements catalogue could not be written below %s\n",
                     out.c_str());
        return 1;
    }
    // This runs only after the elements catalogue succeeded, so the first failure ends the run.
    if (!ardelio::sample::WriteTilesCatalogue(out)) {
        std::fprintf(stderr, "ardelio-samplecatalogue: the tile catalogue could not be written below %s\n",
                     out.c_str());
        return 1;
    }
    return 0;
}
