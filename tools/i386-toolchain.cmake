# The 32-bit x86 build: Debian's i686 cross compiler against the i386
# multiarch packages. The programs it makes run on the x86-64 host as they are.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
# Headers and libraries are found in the ordinary places (/usr/include and
# /usr/lib/i386-linux-gnu); programs the build runs are the host's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig")
# The 32-bit test programs run here directly: no emulator is needed.
set(CMAKE_CROSSCOMPILING_EMULATOR "")
# SSE2 arithmetic as in the 64-bit build, not the x87's wider intermediates:
# both programs then compute, and write, the same numbers.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
