// The Windows program: its platform, handed to the run driver once.
#include "../../run_driver.h"
#include "windows_platform.h"

int main() {
    static brimzel::windows::windows_platform system;
    return brimzel::run_patcher(system);
}
