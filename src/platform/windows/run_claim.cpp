#include "run_claim.h"

#include "file_security.h"

namespace brimzel::windows {
namespace {

inline constexpr const wchar_t* temporary_name = L"temp.tf_";

// Windows locks the bytes it is asked to: a lock on the file's data would
// stop its own writes through another handle. A byte far past any file's
// end stands for the whole of it.
inline constexpr DWORD lock_offset_high = 0x40000000;

// How long a run that finds "temp.tf_" taken waits before it looks again.
// A wait for a lock held on another machine or by another Wine server
// cannot be slept on (Wine grants it at once), so the run looks again.
inline constexpr DWORD poll_milliseconds = 20;

// Appends `value` as eight hexadecimal digits.
[[nodiscard]] wchar_t* put_hex(wchar_t* out, DWORD value) {
    for (int shift = 28; shift >= 0; shift -= 4) {
        *out++ = L"0123456789abcdef"[(value >> shift) & 0xF];
    }
    return out;
}

// The folder's identity, its volume and file index, rather than its path:
// short names, other drive letters and shares of the same folder all come to
// the same name. Global, so that every session's runs meet in it.
[[nodiscard]] status turn_name_of(const wchar_t* folder, wchar_t (&name)[48]) {
    HANDLE directory = CreateFileW(folder, FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (directory == INVALID_HANDLE_VALUE) return status::failed;
    file_identity identity;
    status known = identify(directory, identity);
    CloseHandle(directory);
    BRIMZEL_TRY(known);
    const wchar_t prefix[] = L"Global\\brimzel.temp.";
    wchar_t* out = name;
    for (const wchar_t* in = prefix; *in != L'\0'; ++in) *out++ = *in;
    out = put_hex(out, identity.volume);
    *out++ = L'.';
    out = put_hex(out, identity.index_high);
    out = put_hex(out, identity.index_low);
    *out = L'\0';
    return status::ok;
}

[[nodiscard]] int compare_wide(const wchar_t* a, const wchar_t* b) {
    while (*a != L'\0' && *a == *b) {
        ++a;
        ++b;
    }
    return static_cast<int>(*a) - static_cast<int>(*b);
}

// A named mutex: Windows lets go of it when the process ends, however it
// ends, and a wait on one whose holder died goes through. Opened for waiting
// only, as every user may.
[[nodiscard]] status take_turn(const wchar_t* name, HANDLE& held) {
    HANDLE mutex =
        CreateMutexExW(waitable_by_everyone(), name, 0, SYNCHRONIZE | MUTEX_MODIFY_STATE);
    if (mutex == nullptr) return status::failed;
    DWORD waited = WaitForSingleObject(mutex, INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(mutex);
        return status::failed;
    }
    held = mutex;
    return status::ok;
}

void drop_turn(HANDLE& held) {
    if (held == nullptr) return;
    ReleaseMutex(held);
    CloseHandle(held);
    held = nullptr;
}

enum class lock_result : uint8_t { locked, taken, unlockable };

[[nodiscard]] lock_result lock(HANDLE file) {
    OVERLAPPED at = {};
    at.OffsetHigh = lock_offset_high;
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        return lock_result::locked;
    }
    return GetLastError() == ERROR_LOCK_VIOLATION ? lock_result::taken : lock_result::unlockable;
}

// Whether another run holds the "temp.tf_" this one cannot open for its
// lock: opened for reading, sharing everything, it can still be locked
// (Wine carries a handle's lock to its Unix file as a record lock, a read
// lock for a handle that cannot write, which still meets a run's write
// lock).
[[nodiscard]] bool is_held_by_another_run() {
    HANDLE file = CreateFileW(temporary_name, GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
    bool taken = lock(file) == lock_result::taken;
    CloseHandle(file);
    return taken;
}

// Still the entry named "temp.tf_": the run before may have deleted it while
// this one waited.
[[nodiscard]] bool is_still_named(HANDLE file) {
    file_identity held;
    file_identity named;
    return identify(file, held) == status::ok &&
           identify_name(temporary_name, named) == status::ok && held.is_same_file(named);
}

// "temp.tf_", open for reading, writing and its delete, sharing reads only:
// another run's open for the same is refused by the share mode where the
// file system keeps it, and its lock is refused where the file system keeps
// locks across machines. INVALID_HANDLE_VALUE where it cannot be had.
[[nodiscard]] HANDLE lock_temporary_file(bool& made) {
    while (true) {
        HANDLE file = CreateFileW(temporary_name, temporary_access, FILE_SHARE_READ, user_only(),
                                  OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            DWORD error = GetLastError();
            if (error != ERROR_SHARING_VIOLATION && !is_held_by_another_run()) {
                return INVALID_HANDLE_VALUE;
            }
            Sleep(poll_milliseconds);
            continue;
        }
        made = GetLastError() != ERROR_ALREADY_EXISTS;
        lock_result locked = lock(file);
        if (locked == lock_result::taken) {
            CloseHandle(file);
            Sleep(poll_milliseconds);
            continue;
        }
        // A file system without locks still has the share mode.
        if (is_still_named(file)) return file;
        CloseHandle(file);
    }
}

}  // namespace

status identify(HANDLE file, file_identity& identity) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info)) return status::failed;
    identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow,
                info.nNumberOfLinks};
    return status::ok;
}

status identify_name(const wchar_t* name, file_identity& identity) {
    HANDLE file =
        CreateFileW(name, FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return status::failed;
    status known = identify(file, identity);
    CloseHandle(file);
    return known;
}

status take_run_claim(const wchar_t* named_folder, run_claim& claim) {
    wchar_t current[48];
    wchar_t named[48];
    BRIMZEL_TRY(turn_name_of(L".", current));
    bool has_named = named_folder != nullptr && turn_name_of(named_folder, named) == status::ok;
    int order = has_named ? compare_wide(current, named) : 0;
    BRIMZEL_TRY(take_turn(order > 0 ? named : current, claim.turns[0]));
    if (order != 0) BRIMZEL_TRY(take_turn(order > 0 ? current : named, claim.turns[1]));
    claim.temporary = lock_temporary_file(claim.made_temporary);
    return status::ok;
}

void drop_run_claim(run_claim& claim) {
    if (claim.temporary != INVALID_HANDLE_VALUE) {
        LARGE_INTEGER size = {};
        if (claim.made_temporary && GetFileSizeEx(claim.temporary, &size) && size.QuadPart == 0) {
            FILE_DISPOSITION_INFO disposition = {TRUE};
            (void)SetFileInformationByHandle(claim.temporary, FileDispositionInfo, &disposition,
                                             sizeof disposition);
        }
        CloseHandle(claim.temporary);
        claim.temporary = INVALID_HANDLE_VALUE;
    }
    claim.made_temporary = false;
    drop_turn(claim.turns[1]);
    drop_turn(claim.turns[0]);
}

}  // namespace brimzel::windows
