#include "cli/CliCommands.h"

namespace ardelio::cli {

// Each command's entry point lives in the file named after it.

const std::vector<Command>& Commands() {
    // The rows keep the layout they were written in.
    // clang-format off
    static const std::vector<Command> commands = {
        // {name, usage, summary, entry point}, in the order --help lists them
        {"fetch", "http://HOST[:PORT]/PATH LOCAL [--proxy HOST:PORT]",
         "download one file as the catalogues do (backup, restore, model decompression); prints ok or failed",
         RunFetch},
        {"model", "info FILE", "show what an element model file (.dwx) holds: version, size and layers",
         RunModel},
        {"db", "info FILE | dump FILE [TABLE ...] [--sort FIELD] [--numeric]",
         "show what a catalogue database file holds, or print its tables as tab-separated rows", RunDb},
        {"render-model", "FILE.dwx OUT.jpg [--size WxH]",
         "draw one element model on a grey floor with shadows and reflection, saved as a JPEG", RunRenderModel},
        {"catalogue", "list [--data DIR]",
         "list the active elements catalogue: checksum, groups, elements, textures and texture links", RunCatalogue},
        {"room", "--shape N [--dims A,B,C,D,E]",
         "build a room of the editor's shapes from its entries in centimetres and print its walls", RunRoom},
        {"wall",
         "--shape N [--dims A,B,C,D,E] --wall I [--opening X,ELEVATION,WIDTH,HEIGHT ...] [--tiled H] [--decor H]",
         "print how one wall of such a room is cut into pieces and the faces of its 3D object", RunWall},
        {"tiles", "list [--data DIR]",
         "list the tile catalogue: collections in pre-order with their tiles, sizes, kinds and prices", RunTiles},
        {"report", "FILE.npf [--data DIR] [--html OUT.htm]",
         "print a project's bill of quantities (elements, tiles, totals) as tab-separated lines; --html writes the page",
         RunReport},
        {"design", "SCRIPT.json --out FILE.npf [--data DIR]",
         "build a design from a JSON script through the scene's operations and save it as a project", RunDesign},
        {"project", "info FILE.npf [--data DIR] [--plan-size WxH]",
         "show what a project file holds and how it loads: header, walls, elements, tiles, thumbnail", RunProject},
        {"render", "FILE.npf OUT.jpg [--size WxH] [--data DIR]",
         "picture a project's 3D view, camera centred on the room as after a load, as a JPEG", RunRender},
        {"plan", "OUT.png|OUT.jpg --shape N [--dims A,B,C,D,E] [--place ID,X,Y[,ANGLE] ...] [--size WxH] [--3d OUT.jpg] [--data DIR]",
         "drop catalogue elements into a room as the plan does and save the plan (and the 3D view) as pictures;\n"
         "      plan FILE.npf OUT.png [--size WxH] [--data DIR]: picture a project's plan as the plan panel draws it",
         RunPlanOfProjectOrRoom},
    };
    // clang-format on
    return commands;
}

}  // namespace ardelio::cli
