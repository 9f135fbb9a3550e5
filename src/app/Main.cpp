#include "app/Application.h"

int main(int argc, char** argv) {
    return ardelio::RunApplication(argc, argv);
}
