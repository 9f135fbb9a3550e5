#pragma once
// The parts of the sample catalogues; each writes its own folder below the output root.

#include <string>

namespace ardelio::sample {

// <outRoot>/DATAORV: the elements database (orv.db) with models, plan pictures, previews and textures.
bool WriteElementsCatalogue(const std::string& outRoot);

}  // namespace ardelio::sample
