#include "file_attributes.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace brimzel::posix {
namespace {

constexpr const char* access_list_name = "system.posix_acl_access";
constexpr size_t size_field = 4;
// The kernel's limit on the list of a file's attribute names.
constexpr size_t names_capacity = 64 * 1024;

[[nodiscard]] bool lacks_attributes(int error) { return error == ENOTSUP || error == ENOSYS; }

// One recorded attribute: its name, its value and where the next begins.
struct attribute {
    const char* name;
    const uint8_t* value;
    uint32_t size;
    size_t next;
};

[[nodiscard]] attribute attribute_at(const deleted_file& deleted, size_t at) {
    attribute found;
    found.name = reinterpret_cast<const char*>(deleted.attributes + at);
    size_t value_at = at + strlen(found.name) + 1;
    memcpy(&found.size, deleted.attributes + value_at, size_field);
    found.value = deleted.attributes + value_at + size_field;
    found.next = value_at + size_field + found.size;
    return found;
}

// The owning group's own bits in an access control list as the kernel
// stores it (a 4-byte version, then 8-byte entries of a 16-bit tag, 16-bit
// permissions and a 32-bit id, little-endian); none when there is no such
// entry.
[[nodiscard]] uint32_t owning_group_bits(const attribute& list) {
    constexpr uint16_t group_object_tag = 0x04;
    for (size_t at = 4; at + 8 <= list.size; at += 8) {
        const uint8_t* entry = list.value + at;
        uint16_t tag = static_cast<uint16_t>(entry[0] | entry[1] << 8);
        if (tag == group_object_tag) return (entry[2] & 07u);
    }
    return 0;
}

// Appends one attribute's name and value; false when they do not fit, or
// the value cannot be read.
[[nodiscard]] bool record_one(const char* path, const char* name, deleted_file& deleted) {
    size_t name_size = strlen(name) + 1;
    size_t room = deleted.attributes_capacity - deleted.attributes_size;
    if (name_size + size_field > room) return false;
    uint8_t* out = deleted.attributes + deleted.attributes_size;
    ssize_t size =
        lgetxattr(path, name, out + name_size + size_field, room - name_size - size_field);
    if (size < 0) return errno == ENODATA;  // gone since it was listed
    memcpy(out, name, name_size);
    uint32_t value_size = static_cast<uint32_t>(size);
    memcpy(out + name_size, &value_size, size_field);
    deleted.attributes_size += name_size + size_field + static_cast<size_t>(size);
    return true;
}

}  // namespace

status record_attributes(const char* path, deleted_file& deleted) {
    char names[names_capacity];
    deleted.attributes_size = 0;
    ssize_t listed = llistxattr(path, names, sizeof names);
    if (listed < 0) return ok_if(lacks_attributes(errno));
    for (size_t at = 0; at < static_cast<size_t>(listed); at += strlen(names + at) + 1) {
        if (!record_one(path, names + at, deleted)) return status::failed;
    }
    return status::ok;
}

status restore_attributes(int file, const deleted_file& deleted) {
    (void)fchown(file, deleted.owner, static_cast<gid_t>(-1));
    (void)fchown(file, static_cast<uid_t>(-1), deleted.group);
    bool has_access_list = false;
    for (size_t at = 0; at < deleted.attributes_size; at = attribute_at(deleted, at).next) {
        has_access_list |= strcmp(attribute_at(deleted, at).name, access_list_name) == 0;
    }
    if (!has_access_list) (void)fremovexattr(file, access_list_name);
    if (fchmod(file, deleted.permissions) != 0) return status::failed;
    // After the bits: setting the bits changes a list's mask.
    for (size_t at = 0; at < deleted.attributes_size;) {
        attribute next = attribute_at(deleted, at);
        bool set = fsetxattr(file, next.name, next.value, next.size, 0) == 0;
        if (!set && strcmp(next.name, access_list_name) == 0) {
            uint32_t narrowed = (deleted.permissions & ~070u) | owning_group_bits(next) << 3;
            if (fchmod(file, narrowed) != 0) return status::failed;
        }
        at = next.next;
    }
    return status::ok;
}

}  // namespace brimzel::posix
