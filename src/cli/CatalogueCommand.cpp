// ardelio-cli catalogue list: the active elements catalogue as the program reads it.

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include "catalogue/DatabaseList.h"
#include "catalogue/ElemBase.h"
#include "catalogue/SampleCatalogue.h"
#include "cli/CliCommands.h"
#include "net/NetModule.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

namespace ardelio::cli {

namespace {

// Prints the active elements catalogue as plain text lines. List installs the sample catalogue
// when it is missing, registers the network provider only when a server host is set, and loads the
// catalogue through TElemBase. It then prints the checksum, each group, each element with its
// sizes and whether its model file is found, and the texture and link counts. On a load error it
// prints only the error to stderr and exits with 1.
constexpr const char* kUsage = "Usage: ardelio-cli catalogue list [--data DIR]\n";

// Whole numbers without decimals, others with up to two.
std::string Number(double value) {
    // Whole, finite values below 1e15 print with no decimals; the rest use two decimals with
    // trailing zeros and a bare point stripped, so 2.50 gives "2.5" and 3.999 rounds to "4.00",
    // which is cut back to "4".
    if (std::isfinite(value) && value == std::floor(value) && std::abs(value) < 1e15) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string out = text;
    while (!out.empty() && out.back() == '0')
        out.pop_back();
    if (!out.empty() && out.back() == '.') out.pop_back();
    return out;
}

int List() {
    InstallSampleCatalogueIfMissing(DataRoot());
    TListaBaz databases;
    TParametryBaz* entry = AddDefaultDatabaseEntry(databases);
    // Without a server in the settings the catalogue works from its local files.
    if (!ElementsServerHost().empty()) RegisterActiveEntryProvider(CreateNetModule(), databases);
    int exitCode = 0;
    {
        TElemBase catalogue(entry);
        if (!catalogue.LoadError().empty()) {
            std::cerr << catalogue.LoadError() << '\n';
            exitCode = 1;
        } else {
            char checksum[9];
            // Eight hex digits and the terminating NUL fill the nine characters.
            std::snprintf(checksum, sizeof checksum, "%08x", catalogue.DatabaseChecksum());
            std::cout << "checksum: " << checksum << '\n';
            std::cout << "groups: " << catalogue.Groups().size() << '\n';
            for (const TGroupItem& group : catalogue.Groups())
                std::cout << "group " << group.group.ID << " parent=" << group.group.PARENTID << ' '
                          << group.name << '\n';
            std::cout << "elements: " << catalogue.Elements().Count() << '\n';
            for (TElement* element : catalogue.Elements()) {
                const TElementDaneBazowe& d = *element->BaseData();
                // The model counts as present only when LocateFile returns a non-empty path.
                const bool model = !element->LocateFile(TElement::FileKind::Model).empty();
                std::cout << "element " << d.ID << " group=" << d.group << " kind=" << int(d.placementKind)
                          << " size=" << Number(d.width) << 'x' << Number(d.depth) << 'x' << Number(d.height)
                          << " elevation=" << Number(d.mountingHeight)
                          << " rests=" << (d.restsOnOthers ? 1 : 0) << " price=" << Number(d.price)
                          << " model=" << (model ? "yes" : "no")
                          << " textures=" << element->ObjectTextures().TextureCount() << ' ' << d.name
                          << '\n';
            }
            std::cout << "textures: " << catalogue.Textures().size() << '\n';
            std::cout << "layer-links: " << catalogue.LayerLinks().size() << '\n';
        }
    }
    DestroyNetModule();
    return exitCode;
}

}  // namespace

int RunCatalogue(const Args& args) {
    // A non-zero code means the usage was already printed; only a plain "list" (with an optional
    // --data) reaches List.
    if (const int code = ParseListArguments(args, "catalogue", kUsage)) return code;
    return List();
}

}  // namespace ardelio::cli
