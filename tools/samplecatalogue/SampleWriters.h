#pragma once
// The parts of the sample catalogues; each writes its own folder below the output root.

#include <string>

namespace ardelio::sample {

// <outRoot>/DATAORV: the elements database (orv.db) with models, plan pictures, previews and textures.
bool WriteElementsCatalogue(const std::string& outRoot);
// <outRoot>/TILES: the tile database (tilesorv.db) and its scrambled pictures in TILESPICT.
bool WriteTilesCatalogue(const std::string& outRoot);

}  // namespace ardelio::sample
