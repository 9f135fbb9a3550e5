/*
 * Shared argument handling and the command table of ardelio-cli. UsageError is the common exit for
 * bad arguments and always returns 2. ParseListArguments serves the commands whose only form is
 * "list [--data DIR]" and returns 0 when the arguments are accepted. Commands builds the table of
 * names, usage lines, summaries and entry points that --help prints and the dispatcher looks
 * commands up in.
 */
#include "cli/CliCommands.h"

#include <iostream>

#include "platform/Paths.h"

namespace ardelio::cli {

// Each command's entry point lives in the file named after it.

int UsageError(std::string_view command, std::string_view message, std::string_view usage) {
    // The usage text is printed as given, right after the message line, so it carries its own line
    // ends.
    std::cerr << "ardelio-cli " << command << ": " << message << '\n' << usage;
    return 2;
}

int ParseListArguments(const Args& args, std::string_view command, std::string_view usage) {
    // The subcommand must come first; "catalogue --data X list" fails here as an unknown
    // subcommand "--data".
    if (args.empty() || args[0] != "list")
        return UsageError(command, args.empty() ? "missing subcommand" : "unknown subcommand " + args[0],
                          usage);
    for (std::size_t i = 1; i < args.size(); ++i) {
        // A "--data" with no value after it falls to the else branch and is reported as an
        // unexpected argument.
        if (args[i] == "--data" && i + 1 < args.size()) {
            // The root is set during parsing, so a --data that comes before a bad argument has
            // already been applied when the usage error returns; each repeated --data is passed on
            // in turn.
            SetDataRoot(args[++i]);
        } else {
            return UsageError(command, "unexpected argument " + args[i], usage);
        }
    }
    // Zero tells the caller to go on; callers test it as "non-zero means stop".
    return 0;
}

// The table is a function-local static, built on the first call and shared by every later one. It
// has nineteen rows. RunPlan and RunProjectPlan have no rows of their own: the "plan" row points
// at RunPlanOfProjectOrRoom, and its summary holds an embedded newline with indentation so that
// --help prints the project form on a second line.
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
        {"import-model", "FILE [--name NAME] [--size WxDxH | --unit m|dm|cm|in|mm] [--kind K] [--elevation MM] [--price P] [--z-up | --y-up] [--data DIR]",
         "import a 3D model (OBJ with MTL and textures, glTF/GLB, Collada, 3DS, FBX, PLY, STL, or a zip of one) into the user's own catalogue", RunImportModel},
        {"room", "--shape N [--dims A,B,C,D,E]",
         "build a room of the editor's shapes from its entries in centimetres and print its walls", RunRoom},
        {"wall",
         "--shape N [--dims A,B,C,D,E] --wall I [--opening X,ELEVATION,WIDTH,HEIGHT ...] [--tiled H] [--decor H]",
         "print how one wall of such a room is cut into pieces and the faces of its 3D object", RunWall},
        {"tiles", "list [--data DIR]",
         "list the tile catalogue: collections in pre-order with their tiles, sizes, kinds and prices", RunTiles},
        {"report", "FILE.npf [--data DIR] [--html OUT.htm] [--order [--waste P]] [--pdf OUT.pdf]",
         "print a project's bill of quantities (elements, tiles, totals) as tab-separated lines; --html writes the "
         "page, --order adds the order lines with whole and cut pieces (--waste: the percentage added), --pdf "
         "writes the printable bill",
         RunReport},
        {"layout", "FILE.npf [--data DIR] [--svg DIR]",
         "print how every tiled band and the floor is laid: pattern, start point, outline, openings, every whole "
         "and cut piece and the counts, as tab-separated lines; --svg writes each surface's cutting plan",
         RunLayout},
        {"design", "SCRIPT.json --out FILE.npf [--data DIR]",
         "build a design from a JSON script through the scene's operations and save it as a project", RunDesign},
        {"project", "info FILE.npf [--data DIR] [--plan-size WxH]",
         "show what a project file holds and how it loads: header, walls, elements, tiles, thumbnail", RunProject},
        {"render", "FILE.npf OUT.jpg [--size WxH] [--data DIR]",
         "picture a project's 3D view, camera centred on the room as after a load, as a JPEG", RunRender},
        {"export", "FILE.npf OUT.glb|OUT.gltf [--data DIR]",
         "write a project's room, elements and laid tiles as a glTF model (binary .glb or .gltf), in metres, y up",
         RunExport},
        {"photo", "FILE.npf OUT.jpg|OUT.png [--size WxH] [--seconds S | --samples N] [--sun AZIMUTH,ELEVATION] [--data DIR]",
         "a path-traced, denoised photograph of a project from render's camera, for a time (10 s unless told) or a "
         "number of samples; prints the samples taken and the seconds spent",
         RunPhoto},
        {"plan", "OUT.png|OUT.jpg --shape N [--dims A,B,C,D,E] [--place ID,X,Y[,ANGLE] ...] [--size WxH] [--3d OUT.jpg] [--data DIR]",
         "drop catalogue elements into a room as the plan does and save the plan (and the 3D view) as pictures;\n"
         "      plan FILE.npf OUT.png [--size WxH] [--data DIR]: picture a project's plan as the plan panel draws it",
         RunPlanOfProjectOrRoom},
        {"publish", "DATA_DIR OUT_DIR",
         "write a data root's catalogues in a catalogue server's layout, for any static HTTP server to serve", RunPublish},
        {"update", "[--data DIR]",
         "bring the catalogues up to date from the servers of the settings, as a start does; prints what happened",
         RunUpdate},
    };
    // clang-format on
    return commands;
}

}  // namespace ardelio::cli
