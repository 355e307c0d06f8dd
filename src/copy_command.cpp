#include "copy_command.h"

namespace brimzel {
namespace {

class command_writer {
public:
    explicit command_writer(copy_command_storage& storage) : storage_(storage) {}

    // The view of what `bytes` became inside the command.
    text_view append(text_view bytes) {
        uint8_t* start = storage_.bytes + size_;
        copy_bytes(start, bytes);
        size_ += bytes.size;
        return {start, bytes.size};
    }
    [[nodiscard]] text_view written() const { return {storage_.bytes, size_}; }

private:
    copy_command_storage& storage_;
    size_t size_ = 0;
};

inline constexpr text_constant command_start{"copy "};
inline constexpr text_constant command_end{" >nul"};

// Some command interpreters expand %NAME% inside a command, and turn %% into
// %, while others keep both: no spelling of a percent sign reaches every
// interpreter unchanged, so a name holding one cannot be copied back safely.
[[nodiscard]] bool interpreter_may_change(text_view name) {
    return find_byte(name, '%') < name.size;
}

}  // namespace

status build_copy_command(text_view source, text_view destination, copy_command_storage& storage,
                          copy_command& command) {
    size_t fixed = command_start.size + source.size + 1 + command_end.size;
    if (destination.size > max_copy_command_size - fixed) return status::failed;
    if (interpreter_may_change(destination)) return status::failed;
    command_writer writer(storage);
    writer.append(command_start);
    command.source = writer.append(source);
    writer.append(literal(" "));
    command.destination = writer.append(destination);
    command.redirection = writer.append(command_end);
    command.command_line = writer.written();
    return status::ok;
}

}  // namespace brimzel
