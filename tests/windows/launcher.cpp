// launcher.exe, the Windows tests' launcher: launcher.exe PROGRAM BASE
// starts PROGRAM with the exact command tail held in BASE.tail (Wine, started
// from a Linux shell, would quote and rebuild it), after setting the
// attributes BASE.attributes lists ("RHS NAME" a line); it writes the exit
// code to BASE.status and every file left in the current folder, with its
// attributes, to BASE.listing.
#include <windows.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

std::string read_all(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void set_attributes(const std::string& listing) {
    std::istringstream lines(listing);
    std::string flags;
    std::string name;
    while (lines >> flags && std::getline(lines >> std::ws, name)) {
        DWORD attributes = 0;
        if (flags.find('R') != std::string::npos) attributes |= FILE_ATTRIBUTE_READONLY;
        if (flags.find('H') != std::string::npos) attributes |= FILE_ATTRIBUTE_HIDDEN;
        if (flags.find('S') != std::string::npos) attributes |= FILE_ATTRIBUTE_SYSTEM;
        SetFileAttributesA(name.c_str(), attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes);
    }
}

void list_files(const std::string& folder, std::string& out) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        DWORD attributes = found.dwFileAttributes;
        std::string flags;
        flags += (attributes & FILE_ATTRIBUTE_READONLY) ? 'R' : '-';
        flags += (attributes & FILE_ATTRIBUTE_HIDDEN) ? 'H' : '-';
        flags += (attributes & FILE_ATTRIBUTE_SYSTEM) ? 'S' : '-';
        flags += (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 'D' : '-';
        out += flags + " " + folder + name + "\n";
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) list_files(folder + name + "/", out);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    std::string base = argv[2];
    set_attributes(read_all(base + ".attributes"));
    std::string command_line = std::string(argv[1]) + " " + read_all(base + ".tail");
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    std::ofstream status(base + ".status", std::ios::binary);
    if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        status << "E" << GetLastError() << "\n";
        return 1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    status << code << "\n";
    std::string listing;
    list_files("", listing);
    std::ofstream(base + ".listing", std::ios::binary) << listing;
    return 0;
}
