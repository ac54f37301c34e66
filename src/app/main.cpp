#include "shell/VelantrixApp.h"

int main(int argc, char** argv) {
    return vx::launchFromCommandLine(argc, argv);
}
