# MS-DOS .COM programs from the machine's clang and ld.lld: 16-bit real-mode
# code for an 80386, one segment, no C or C++ library.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_ASM_COMPILER clang)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Without -march=i386 clang emits CMOV, which an 80386 lacks.
set(dos_target_flags "--target=i386-unknown-none -m16 -march=i386")
set(CMAKE_CXX_FLAGS_INIT "${dos_target_flags} -ffreestanding -nostdlibinc -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-asynchronous-unwind-tables -fno-pic -Os")
set(CMAKE_ASM_FLAGS_INIT "${dos_target_flags}")
set(CMAKE_CXX_FLAGS_RELEASE_INIT "")

find_program(BRIMZEL_LLD ld.lld REQUIRED)
find_program(BRIMZEL_OBJCOPY NAMES llvm-objcopy objcopy REQUIRED)
