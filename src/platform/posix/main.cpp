// The POSIX program: its platform, handed to the run driver once.
#include <signal.h>

#include "../../run_driver.h"
#include "posix_platform.h"

int main(int argc, char** argv) {
    // A closed pipe on standard output must not end the run half way.
    signal(SIGPIPE, SIG_IGN);
    static brimzel::posix::posix_platform system(argc, argv);
    return brimzel::run_patcher(system);
}
