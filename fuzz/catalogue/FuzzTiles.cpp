// Any bytes as a tile database: read into the collections tree (the first byte picks the
// decimal separator), then walk, search, prune and sort what was read.
// Seeds: corpus_tiles/ beside this file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/CatalogueText.h"
#include "catalogue/FlatTextParser.h"
#include "catalogue/TilesManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    ardelio::SetDecimalSeparator(data[0] % 2 ? ',' : '.');
    ardelio::FlatTextParserCustom1 engine;
    engine.LoadFromMemory(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    ardelio::TTilesManager_DatabaseVersion1 manager;
    manager.picturesFolder = "/nonexistent/TILESPICT/";
    try {
        if (!manager.LoadDatabase(&engine)) return 0;
    } catch (const ardelio::ETilesLoadError&) {
        return 0;
    }
    ardelio::TTileTree* tree = manager.Tree();
    std::string firstName;
    tree->ForEachNode([&](ardelio::TTileTreeNode& node) {
        for (const auto& tile : node.Tiles()) {
            if (firstName.empty()) firstName = tile->name;
            tile->LocalPicturePath();
        }
        node.Level();
    });
    ardelio::TTraverseData search;
    search.values["TILENAME"] = firstName;
    tree->Traverse(
        [](ardelio::TTileTreeNode& node, ardelio::TTraverseData& d) {
            for (const auto& tile : node.Tiles())
                if (tile->name == d.Value("TILENAME")) d.found = true;
        },
        search);
    tree->PruneEmpty();
    tree->SortChildren(ardelio::TCompareByNameAsc());
    return tree->TileCount() < 0;
}
