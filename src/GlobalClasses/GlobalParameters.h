#pragma once

#include <string>

namespace ardelio {

// Process-wide network state of the active elements database.
struct TGlobalParameters {
    std::string host;
    std::string path;
    bool localOnly = false;
    // The connection was made by the network module's dial-up.
    bool dialled = false;
    // The user refused to connect: no downloads until the program restarts.
    bool declined = false;
};

// The one object of the process, alive from before main until exit.
TGlobalParameters& GlobalParameters();

}  // namespace ardelio
