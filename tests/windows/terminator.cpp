// terminator.exe, for the Windows way-back tests:
//   terminator.exe MOMENT FILE SIZE PROGRAM ARGUMENT...
// starts PROGRAM with the arguments (none holding a blank) and, watching
// "temp.tf_" and FILE in the current folder as fast as it can, ends it with
// TerminateProcess at the first sight of MOMENT:
//   read-only  "temp.tf_" is read-only
//   deleted    FILE is missing
//   partial    FILE is back, with fewer than SIZE bytes
//   copied     FILE is back, with SIZE bytes or more
//   writable   "temp.tf_" is writable again after it was read-only
//   ms:N       N milliseconds after the start
// It prints "terminated" or, when the program ended first, "ended".
//   terminator.exe hold FILE READY STOP
// holds FILE open, sharing reads only, as a viewer may; makes READY once
// it does, and lets go once STOP exists.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

struct seen {
    bool exists = false;
    bool read_only = false;
    unsigned long long size = 0;
};

seen look(const char* name) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    seen out;
    if (!GetFileAttributesExA(name, GetFileExInfoStandard, &data)) return out;
    out.exists = true;
    out.read_only = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    out.size = static_cast<unsigned long long>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    return out;
}

bool exists(const char* name) { return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES; }

int hold(const char* name, const char* ready, const char* stop) {
    HANDLE held =
        CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (held == INVALID_HANDLE_VALUE) return 3;
    HANDLE marker = CreateFileA(ready, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
    while (!exists(stop)) Sleep(20);
    CloseHandle(held);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && strcmp(argv[1], "hold") == 0) return hold(argv[2], argv[3], argv[4]);
    if (argc < 5) return 2;
    std::string moment = argv[1];
    const char* file = argv[2];
    unsigned long long size = strtoull(argv[3], nullptr, 10);
    std::string command_line;
    for (int i = 4; i < argc; ++i) command_line += std::string(i > 4 ? " " : "") + argv[i];
    DWORD after = moment.rfind("ms:", 0) == 0 ? strtoul(moment.c_str() + 3, nullptr, 10) : 0;

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return 4;
    }
    DWORD start = GetTickCount();
    bool was_missing = false;
    bool was_read_only = false;
    bool terminated = false;
    while (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
        seen temporary = look("temp.tf_");
        seen named = look(file);
        was_missing |= !named.exists;
        was_read_only |= temporary.read_only;
        bool now = false;
        if (moment == "read-only") now = temporary.read_only;
        if (moment == "deleted") now = !named.exists;
        if (moment == "partial") now = was_missing && named.exists && named.size < size;
        if (moment == "copied") now = was_missing && named.exists && named.size >= size;
        if (moment == "writable") now = was_read_only && temporary.exists && !temporary.read_only;
        if (after != 0) now = GetTickCount() - start >= after;
        if (now) {
            terminated = TerminateProcess(process.hProcess, 99) != 0;
            break;
        }
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    puts(terminated ? "terminated" : "ended");
    return 0;
}
