#include "app/MemorySettings.h"
#include "shell/VelantrixApp.h"

int main(int argc, char** argv) {
    vx::limitMemory();
    return vx::launchFromCommandLine(argc, argv);
}
