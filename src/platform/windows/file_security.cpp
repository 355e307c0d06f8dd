#include "file_security.h"

#include <aclapi.h>

namespace brimzel::windows {
namespace {

// What the user is given on "temp.tf_": reading, writing, its attributes,
// its delete and its access control; nothing to run.
inline constexpr DWORD user_access = FILE_READ_DATA | FILE_WRITE_DATA | FILE_APPEND_DATA |
                                     FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | FILE_READ_EA |
                                     FILE_WRITE_EA | READ_CONTROL | DELETE | WRITE_DAC |
                                     WRITE_OWNER | SYNCHRONIZE;
// What everyone is given on a mutex of the turns.
inline constexpr DWORD turn_access = SYNCHRONIZE | MUTEX_MODIFY_STATE;

// A security identifier is at most 68 bytes; an access list of one entry
// takes it and 16 bytes more.
inline constexpr size_t sid_capacity = SECURITY_MAX_SID_SIZE;
inline constexpr size_t acl_capacity = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + sid_capacity;

struct security_storage {
    bool tried = false;
    bool ready = false;
    alignas(8) BYTE user[sid_capacity] = {};
    // Whom the user's new files belong to: the user, or for an administrator
    // the Administrators group.
    alignas(8) BYTE default_owner[sid_capacity] = {};
    alignas(8) BYTE user_acl[acl_capacity] = {};
    alignas(8) BYTE everyone[sid_capacity] = {};
    alignas(8) BYTE everyone_acl[acl_capacity] = {};
    SECURITY_DESCRIPTOR user_descriptor = {};
    SECURITY_DESCRIPTOR everyone_descriptor = {};
    SECURITY_ATTRIBUTES user_attributes = {};
    SECURITY_ATTRIBUTES everyone_attributes = {};
};

constinit security_storage storage;

[[nodiscard]] bool read_token(BYTE (&user)[sid_capacity], BYTE (&owner)[sid_capacity]) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    alignas(8) BYTE user_buffer[sizeof(TOKEN_USER) + sid_capacity];
    alignas(8) BYTE owner_buffer[sizeof(TOKEN_OWNER) + sid_capacity];
    DWORD size = 0;
    bool read =
        GetTokenInformation(token, TokenUser, user_buffer, sizeof user_buffer, &size) != 0 &&
        GetTokenInformation(token, TokenOwner, owner_buffer, sizeof owner_buffer, &size) != 0;
    CloseHandle(token);
    return read &&
           CopySid(sid_capacity, user, reinterpret_cast<TOKEN_USER*>(user_buffer)->User.Sid) &&
           CopySid(sid_capacity, owner, reinterpret_cast<TOKEN_OWNER*>(owner_buffer)->Owner);
}

// A descriptor whose one entry gives `sid` `access`, with nothing handed
// down from the folder.
[[nodiscard]] bool describe(PSID sid, DWORD access, BYTE (&acl_storage)[acl_capacity],
                            SECURITY_DESCRIPTOR& descriptor, SECURITY_ATTRIBUTES& attributes) {
    auto* acl = reinterpret_cast<PACL>(acl_storage);
    if (!InitializeAcl(acl, acl_capacity, ACL_REVISION) ||
        !AddAccessAllowedAce(acl, ACL_REVISION, access, sid) ||
        !InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) ||
        !SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
        return false;
    }
    attributes = {sizeof attributes, &descriptor, FALSE};
    return true;
}

[[nodiscard]] bool prepare() {
    if (storage.tried) return storage.ready;
    storage.tried = true;
    DWORD everyone_size = sid_capacity;
    storage.ready = read_token(storage.user, storage.default_owner) &&
                    CreateWellKnownSid(WinWorldSid, nullptr, storage.everyone, &everyone_size) &&
                    describe(storage.user, user_access, storage.user_acl, storage.user_descriptor,
                             storage.user_attributes) &&
                    describe(storage.everyone, turn_access, storage.everyone_acl,
                             storage.everyone_descriptor, storage.everyone_attributes);
    return storage.ready;
}

[[nodiscard]] bool keeps_access_control(HANDLE file) {
    DWORD flags = 0;
    return GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) !=
               0 &&
           (flags & FILE_PERSISTENT_ACLS) != 0;
}

[[nodiscard]] bool is_owned_by_user(HANDLE file) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                        nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    bool owned = owner != nullptr && (EqualSid(owner, storage.user) != 0 ||
                                      EqualSid(owner, storage.default_owner) != 0);
    LocalFree(descriptor);
    return owned;
}

}  // namespace

SECURITY_ATTRIBUTES* user_only() { return prepare() ? &storage.user_attributes : nullptr; }

SECURITY_ATTRIBUTES* waitable_by_everyone() {
    return prepare() ? &storage.everyone_attributes : nullptr;
}

// The list is set on the file itself: SetSecurityInfo would merge in what
// the folder hands down, as Wine does even to a protected list.
status make_users_own(HANDLE file, bool made) {
    if (!keeps_access_control(file)) return status::ok;
    if (!prepare()) return status::failed;
    if (made) return status::ok;
    if (!is_owned_by_user(file)) return status::failed;
    return ok_if(
        SetKernelObjectSecurity(file, DACL_SECURITY_INFORMATION, &storage.user_descriptor) != 0);
}

}  // namespace brimzel::windows
