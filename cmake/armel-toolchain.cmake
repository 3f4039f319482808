# Cross compilation for 32-bit ARM Linux with soft-float EABI (Debian's armel:
# ARMv5TE, no floating-point unit), using Debian's arm-linux-gnueabi cross
# compiler and the armel libraries that scripts/setup.sh unpacks into a
# sysroot. Programs built here run on a PC under qemu-arm.
#
#   cmake -S . -B build/arm -DCMAKE_TOOLCHAIN_FILE=cmake/armel-toolchain.cmake

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(WOBBET_ARMEL_TRIPLE arm-linux-gnueabi)
if(NOT WOBBET_ARMEL_SYSROOT)
  if(DEFINED ENV{WOBBET_ARMEL_SYSROOT})
    set(WOBBET_ARMEL_SYSROOT "$ENV{WOBBET_ARMEL_SYSROOT}")
  else()
    set(WOBBET_ARMEL_SYSROOT /opt/wobbet/armel-sysroot)
  endif()
endif()
set(WOBBET_ARMEL_SYSROOT "${WOBBET_ARMEL_SYSROOT}" CACHE PATH "armel libraries unpacked by scripts/setup.sh")
# try_compile projects see only what is passed on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES WOBBET_ARMEL_SYSROOT)
if(NOT EXISTS "${WOBBET_ARMEL_SYSROOT}/usr/lib/${WOBBET_ARMEL_TRIPLE}")
  message(FATAL_ERROR "No armel sysroot at ${WOBBET_ARMEL_SYSROOT}: run scripts/setup.sh")
endif()

set(CMAKE_C_COMPILER ${WOBBET_ARMEL_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${WOBBET_ARMEL_TRIPLE}-g++)
set(CMAKE_SYSROOT "${WOBBET_ARMEL_SYSROOT}")
set(CMAKE_LIBRARY_ARCHITECTURE ${WOBBET_ARMEL_TRIPLE})

# Libraries and headers come from the sysroot only; build tools from the PC.
set(CMAKE_FIND_ROOT_PATH "${WOBBET_ARMEL_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(ENV{PKG_CONFIG_SYSROOT_DIR} "${WOBBET_ARMEL_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR}
  "${WOBBET_ARMEL_SYSROOT}/usr/lib/${WOBBET_ARMEL_TRIPLE}/pkgconfig:${WOBBET_ARMEL_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Dynamically linked programs name the sysroot's loader and library folders
# themselves (DT_RPATH, which also serves the libraries' own dependencies), so
# that they run under a plain qemu-arm, or through a binfmt entry for it, with
# no library-path settings and no path rewriting by the emulator (which would
# show the sysroot in place of the real root folder). A statically linked
# program needs none of this.
set(CMAKE_EXE_LINKER_FLAGS_INIT
  "-Wl,--dynamic-linker=${WOBBET_ARMEL_SYSROOT}/lib/ld-linux.so.3 -Wl,--disable-new-dtags -Wl,-rpath,${WOBBET_ARMEL_SYSROOT}/lib/${WOBBET_ARMEL_TRIPLE}:${WOBBET_ARMEL_SYSROOT}/usr/lib/${WOBBET_ARMEL_TRIPLE}")

find_program(WOBBET_QEMU_ARM qemu-arm)
if(WOBBET_QEMU_ARM)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${WOBBET_QEMU_ARM}")
endif()

# GCC notes on every by-value aggregate that the ABI changed in GCC 7.1; all
# of this program is built by one compiler, so the notes say nothing here.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
set(CMAKE_C_FLAGS_INIT "-Wno-psabi")
