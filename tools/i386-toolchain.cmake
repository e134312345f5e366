# The 32-bit x86 build: Debian's i686 cross compiler against the i386
# multiarch packages. The programs it makes run on this machine, directly or
# through qemu's user-mode emulator (tools/setup-deps-32.sh sets that up), so
# to CMake this is not a cross build: the resource generators the build makes
# and the tests run as they are.
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig")
# SSE2 arithmetic as in the 64-bit build, not the x87's wider intermediates:
# both programs then compute, and write, the same numbers.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
