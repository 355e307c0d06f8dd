# The Linux program for another Debian architecture, from Debian's cross
# compiler (g++-TRIPLE) and the libraries it brings, run under qemu-user for
# the tests. The preset names the architecture in BRIMZEL_DEBIAN_ARCH:
# arm64, armhf, i386, s390x or ppc64el.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BRIMZEL_DEBIAN_ARCH)
if(BRIMZEL_DEBIAN_ARCH STREQUAL "arm64")
  set(triple aarch64-linux-gnu)
  set(machine aarch64)
  set(qemu qemu-aarch64)
elseif(BRIMZEL_DEBIAN_ARCH STREQUAL "armhf")
  set(triple arm-linux-gnueabihf)
  set(machine armv7l)
  set(qemu qemu-arm)
elseif(BRIMZEL_DEBIAN_ARCH STREQUAL "i386")
  set(triple i686-linux-gnu)
  set(machine i686)
  set(qemu qemu-i386)
  # Debian 12's qemu-i386 hangs at a dynamically linked program's first
  # pthread_create (a static one runs), so this machine's programs and
  # tests are linked statically; its package is not made.
  set(static_programs ON)
elseif(BRIMZEL_DEBIAN_ARCH STREQUAL "s390x")
  set(triple s390x-linux-gnu)
  set(machine s390x)
  set(qemu qemu-s390x)
elseif(BRIMZEL_DEBIAN_ARCH STREQUAL "ppc64el")
  set(triple powerpc64le-linux-gnu)
  set(machine ppc64le)
  set(qemu qemu-ppc64le)
else()
  message(FATAL_ERROR "BRIMZEL_DEBIAN_ARCH is '${BRIMZEL_DEBIAN_ARCH}', not one of arm64, armhf, i386, s390x, ppc64el")
endif()

set(CMAKE_SYSTEM_NAME Linux)
# What uname -m says on such a machine: the tarball's name carries it.
set(CMAKE_SYSTEM_PROCESSOR ${machine})
set(CMAKE_CXX_COMPILER ${triple}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The program's loader and libraries are the cross compiler's, under its
# folder, where qemu-user looks for them with -L. qemu by its full path:
# some cases run the program with a PATH of their own.
find_program(BRIMZEL_QEMU ${qemu} NO_CACHE)
if(NOT BRIMZEL_QEMU)
  set(BRIMZEL_QEMU ${qemu})
endif()
if(static_programs)
  set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BRIMZEL_QEMU})
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BRIMZEL_QEMU} -L /usr/${triple})
endif()
