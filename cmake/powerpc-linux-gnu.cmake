# 32-bit big-endian PowerPC, the camera's platform. Tests run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR powerpc)
set(CMAKE_C_COMPILER powerpc-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER powerpc-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/powerpc-linux-gnu)
# Packages built for the camera and installed under a prefix of their own (an
# installed libcamlink, say) are named with CMAKE_PREFIX_PATH, as in a native
# build: each such prefix is a root of the camera's files too, so find_package
# looks there as it is and not under /usr/powerpc-linux-gnu only.
set(camlink_prefixes ${CMAKE_PREFIX_PATH})
if(DEFINED ENV{CMAKE_PREFIX_PATH})
  string(REPLACE ":" ";" camlink_env_prefixes "$ENV{CMAKE_PREFIX_PATH}")
  list(APPEND camlink_prefixes ${camlink_env_prefixes})
endif()
foreach(camlink_prefix IN LISTS camlink_prefixes)
  list(APPEND CMAKE_FIND_ROOT_PATH "${camlink_prefix}")
endforeach()
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-ppc -L /usr/powerpc-linux-gnu)
