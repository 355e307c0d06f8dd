#include "memory.h"

#include "dos_calls.h"
#include "dos_platform.h"

namespace brimzel::dos {
namespace {

// The two file buffers past the program's block, in paragraphs of 16 bytes.
inline constexpr uint32_t far_block_paragraphs = 2 * far_buffer::size / 16;

}  // namespace

// A .COM program is given all free memory: its block shrinks to its own
// 64 KiB first, so that INT 21h 48h has memory to give.
void dos_platform::take_far_memory() {
    uint32_t available = 0;
    if (!resize_program_block(own_block_paragraphs, available)) return;
    registers r;
    r.ax = 0x4800;
    r.bx = far_block_paragraphs;
    if (!call_dos(r)) far_segment_ = static_cast<uint16_t>(r.ax);
}

// Before a child runs, so that it has the memory: the far block goes back
// to DOS and the program's own block shrinks to its 64 KiB. What the
// writer's buffer holds is passed on to DOS first, and the file goes
// straight to DOS from then on. The block is kept, and the child refused,
// while the reader's buffer still serves a file or DOS fails the writer's
// last bytes: bytes dropped with the buffer would leave the file short,
// and a copy of it would still pass for the whole. A run that ends before
// this leaves it to DOS, which frees a program's memory when it ends.
bool dos_platform::release_memory() {
    if (far_segment_ != 0) {
        if (reader_.attached() || !writer_.flush_and_detach()) return false;
        (void)brimzel_dos_free(far_segment_);
        far_segment_ = 0;
    }
    uint32_t available = 0;
    return resize_program_block(own_block_paragraphs, available);
}

// The memory the copy will have is freed here already, the named file
// closed and "temp.tf_" written out by now: the far block, and the
// program's own down to its 64 KiB; true when what is then free holds the
// interpreter.
// The interpreter needs its file's bytes, a prefix and a copy of the
// environment to be loaded, and then memory to work in, which only it
// knows: short of it, it fails once the named file is deleted, or asks
// where its messages are and waits (FreeCOM, which wants about 44 KiB past
// its file; SvarCOM about 27 KiB). 48 KiB covers every interpreter the
// program is tested with, so that a run with less is refused while nothing
// is changed, and is less than the program's far buffers take, so that a
// small interpreter still runs where those could not be had.
bool dos_platform::free_memory_for_interpreter(const found_file& found) {
    if (!release_memory()) return false;
    registers largest;
    largest.ax = 0x4800;
    largest.bx = 0xFFFF;
    (void)call_dos(largest);
    static constexpr uint32_t prefix_paragraphs = 0x10;
    static constexpr uint32_t working_paragraphs = 0xC00;
    return (largest.bx & 0xFFFF) >= found.size() / 16 + 1 + prefix_paragraphs +
                                        environment_paragraphs_ + working_paragraphs;
}

}  // namespace brimzel::dos
