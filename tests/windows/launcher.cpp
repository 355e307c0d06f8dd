// launcher.exe, the Windows tests' launcher:
//   launcher.exe [--raw] [--hold NAME] PROGRAM BASE
// starts PROGRAM with the command tail held in BASE.tail, read in the ANSI
// code page, as its one argument: quoted as Windows programs unquote, so
// that it arrives byte for byte as the POSIX runner's one argument does.
// With --raw the tail follows the program's name as it stands, for the
// tests of how a command line is split. With --hold, NAME is held open
// (sharing reads, writes and deletes, as an editor or a virus scanner may)
// while PROGRAM runs. With --interrupt-at FILE SIZE the program runs in a
// console of the launcher's own, and whenever FILE holds SIZE bytes or
// more, Ctrl-C goes to that console, every millisecond until the program
// ends; with --interrupt-below FILE SIZE, whenever FILE is missing or
// holds fewer. The number sent goes to BASE.interrupts. With --read-when-back
// NAME, once NAME has been missing or shorter than at the start (the
// program's copy of it growing), a second thread opens it for reading, sharing
// reads only (as .NET's File.OpenRead does), as often as it must until it
// has it, and holds it while PROGRAM runs; whether it had it goes to
// BASE.reader. With --peek-through-delete NAME, NAME is held open for its
// attributes only (as a virus scanner or an indexer may) from the start
// until 300 ms after "temp.tf_" has turned read-only, as it does just
// before the program deletes NAME. Wine delivers Ctrl-C to a console's
// processes, but not Ctrl-Break. Before the run it sets the attributes BASE.attributes
// lists ("RHS NAME" a line); after it, it writes the exit code to
// BASE.status and every file left in the current folder, with its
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

// The inverse of the command line's splitting: backslashes are doubled
// only before a quote, which is escaped, and before the closing quote.
std::wstring quoted(const std::wstring& text) {
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t character : text) {
        if (character == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(character == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += character;
    }
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

std::wstring widened(const std::string& text) {
    std::wstring out(text.size(), L'\0');
    int size = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                   out.data(), static_cast<int>(out.size()));
    out.resize(size > 0 ? static_cast<size_t>(size) : 0);
    return out;
}

// The launcher's own Ctrl-C; a handler rather than the ignoring of the key,
// which its child would inherit.
BOOL WINAPI keep_running(DWORD) { return TRUE; }

// The file a name stands for, looked at through a handle that reads and
// writes nothing, so that no share mode of the program's own refuses it.
bool identify(const std::string& name, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE file = CreateFileA(name.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    return known;
}

struct reader {
    std::string name;
    BY_HANDLE_FILE_INFORMATION first = {};
    volatile LONG stop = 0;
    HANDLE held = INVALID_HANDLE_VALUE;
};

// A file's index tells nothing here: a file system may give the copy the
// index the deleted file had.
DWORD WINAPI read_when_back(void* parameter) {
    auto& watch = *static_cast<reader*>(parameter);
    bool replaced = false;
    while (watch.stop == 0) {
        BY_HANDLE_FILE_INFORMATION now;
        if (!replaced) {
            replaced = !identify(watch.name, now) ||
                       now.nFileSizeHigh < watch.first.nFileSizeHigh ||
                       (now.nFileSizeHigh == watch.first.nFileSizeHigh &&
                        now.nFileSizeLow < watch.first.nFileSizeLow);
            continue;
        }
        watch.held = CreateFileA(watch.name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
        if (watch.held != INVALID_HANDLE_VALUE) return 0;
    }
    return 0;
}

struct peeker {
    HANDLE held = INVALID_HANDLE_VALUE;
    volatile LONG stop = 0;
};

DWORD WINAPI peek_through_delete(void* parameter) {
    auto& peek = *static_cast<peeker*>(parameter);
    while (peek.stop == 0) {
        DWORD attributes = GetFileAttributesA("temp.tf_");
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            Sleep(300);
            break;
        }
    }
    CloseHandle(peek.held);
    return 0;
}

bool holds_at_least(const std::string& name, unsigned long long size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &data)) return false;
    return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32 | data.nFileSizeLow) >= size;
}

}  // namespace

int main(int argc, char** argv) {
    bool raw = false;
    std::string held;
    std::string watched;
    unsigned long long watched_size = 0;
    bool below = false;
    reader watch;
    peeker peek;
    std::string peeked;
    int first = 1;
    for (; first < argc && argv[first][0] == '-' && argv[first][1] == '-'; ++first) {
        std::string option = argv[first];
        if (option == "--raw") {
            raw = true;
        } else if (option == "--hold" && first + 1 < argc) {
            held = argv[++first];
        } else if (option == "--peek-through-delete" && first + 1 < argc) {
            peeked = argv[++first];
        } else if (option == "--read-when-back" && first + 1 < argc) {
            watch.name = argv[++first];
        } else if ((option == "--interrupt-at" || option == "--interrupt-below") &&
                   first + 2 < argc) {
            below = option == "--interrupt-below";
            watched = argv[++first];
            watched_size = std::stoull(argv[++first]);
        } else {
            return 2;
        }
    }
    if (argc - first != 2) return 2;
    std::string base = argv[first + 1];
    set_attributes(read_all(base + ".attributes"));
    std::wstring tail = widened(read_all(base + ".tail"));
    std::wstring command_line =
        L"\"" + widened(argv[first]) + L"\" " + (raw ? tail : quoted(tail));
    HANDLE holder = INVALID_HANDLE_VALUE;
    if (!held.empty()) {
        holder = CreateFileA(held.c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
        if (holder == INVALID_HANDLE_VALUE) return 3;
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    if (!watched.empty()) {
        // The standard handles stay the files they are; only the console
        // is new.
        FreeConsole();
        if (!AllocConsole()) return 4;
    }
    HANDLE watcher = nullptr;
    if (!watch.name.empty()) {
        if (!identify(watch.name, watch.first)) return 5;
        watcher = CreateThread(nullptr, 0, read_when_back, &watch, 0, nullptr);
        if (watcher == nullptr) return 5;
    }
    HANDLE peeking = nullptr;
    if (!peeked.empty()) {
        peek.held = CreateFileA(peeked.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
        if (peek.held == INVALID_HANDLE_VALUE) return 6;
        peeking = CreateThread(nullptr, 0, peek_through_delete, &peek, 0, nullptr);
        if (peeking == nullptr) return 6;
    }
    PROCESS_INFORMATION process = {};
    std::ofstream status(base + ".status", std::ios::binary);
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        status << "E" << GetLastError() << "\n";
        return 1;
    }
    if (watched.empty()) {
        WaitForSingleObject(process.hProcess, INFINITE);
    } else {
        SetConsoleCtrlHandler(keep_running, TRUE);
        unsigned long sent = 0;
        while (WaitForSingleObject(process.hProcess, 1) == WAIT_TIMEOUT) {
            if (holds_at_least(watched, watched_size) != below &&
                GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
                ++sent;
            }
        }
        std::ofstream(base + ".interrupts", std::ios::binary) << sent << "\n";
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    if (peeking != nullptr) {
        InterlockedExchange(&peek.stop, 1);
        WaitForSingleObject(peeking, INFINITE);
    }
    if (watcher != nullptr) {
        InterlockedExchange(&watch.stop, 1);
        WaitForSingleObject(watcher, INFINITE);
        std::ofstream(base + ".reader", std::ios::binary)
            << (watch.held != INVALID_HANDLE_VALUE ? "held" : "never held") << "\n";
        if (watch.held != INVALID_HANDLE_VALUE) CloseHandle(watch.held);
    }
    if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
    status << code << "\n";
    std::string listing;
    list_files("", listing);
    std::ofstream(base + ".listing", std::ios::binary) << listing;
    return 0;
}
