#include <string_view>

#include "app/Application.h"
#include "catalogue/ModelWorker.h"

int main(int argc, char** argv) {
    // Run as the model reader's worker: no window, no Qt.
    if (argc > 1 && std::string_view(argv[1]) == ardelio::kModelWorkerSwitch)
        return ardelio::RunModelWorker({argv + 2, argv + argc});
    return ardelio::RunApplication(argc, argv);
}
