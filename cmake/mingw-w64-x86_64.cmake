# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (posix threads, so std::thread works).
# ZANTOR_WIN_SDK names the unpacked kit that scripts/make-windows prepares: Qt in qt/, the libraries
# in deps/, and in host/ Debian's header-only libraries (CLI11, nlohmann-json, SimpleIni) with their
# CMake packages, apart from the Linux headers of /usr/include.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT ZANTOR_WIN_SDK)
    set(ZANTOR_WIN_SDK "$ENV{ZANTOR_WIN_SDK}")
endif()
if(NOT IS_DIRECTORY "${ZANTOR_WIN_SDK}/qt" OR NOT IS_DIRECTORY "${ZANTOR_WIN_SDK}/deps")
    message(FATAL_ERROR "ZANTOR_WIN_SDK must name the unpacked Windows kit; scripts/make-windows prepares it")
endif()
set(ZANTOR_WIN_SDK "${ZANTOR_WIN_SDK}" CACHE PATH "The unpacked Windows kit" FORCE)
# The try_compile projects of the configure step see the kit too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZANTOR_WIN_SDK)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${ZANTOR_WIN_SDK}/qt ${ZANTOR_WIN_SDK}/deps
                         ${ZANTOR_WIN_SDK}/host)
set(CMAKE_PREFIX_PATH ${ZANTOR_WIN_SDK}/qt ${ZANTOR_WIN_SDK}/deps ${ZANTOR_WIN_SDK}/host)
# Programs (moc, python, sh) come from the build machine, libraries and headers from the kit.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CXX_FLAGS_INIT "-isystem ${ZANTOR_WIN_SDK}/host/include")

# Qt's host tools (moc, uic, rcc) are Debian's of the same version.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

# pkg-config reads the kit's .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} "${ZANTOR_WIN_SDK}/deps/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
