/*
 * Keeps the single network-state object in a function-local static.
 */
#include "GlobalClasses/GlobalParameters.h"

namespace ardelio {

TGlobalParameters& GlobalParameters() {
    static TGlobalParameters parameters;
    return parameters;
}

}  // namespace ardelio
