# Where an install puts the program's files: read by the install rules and by their checks.
set(EBBMARK_APP_ID org.ebbmark.Ebbmark)
# Every size of the hicolor theme from 16 to 256.
set(EBBMARK_ICON_SIZES 16 22 24 32 36 48 64 72 96 128 192 256)
set(EBBMARK_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/ebbmark)
# The program finds its data relative to its own directory, so the same build serves any
# prefix: make install into /usr/local, the Debian package under /usr, or a DESTDIR.
file(RELATIVE_PATH EBBMARK_DATA_DIR_FROM_BIN
    ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/ebbmark)
# The libraries the executable loads, which no other program may link: the package's own
# directory, under the architecture's where the system has one (lib/x86_64-linux-gnu/ebbmark),
# so that nothing puts it on the linker's search path.
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT CMAKE_INSTALL_LIBDIR MATCHES "/${CMAKE_LIBRARY_ARCHITECTURE}$")
    set(EBBMARK_INSTALL_LIB_DIR ${CMAKE_INSTALL_LIBDIR}/${CMAKE_LIBRARY_ARCHITECTURE}/ebbmark)
else()
    set(EBBMARK_INSTALL_LIB_DIR ${CMAKE_INSTALL_LIBDIR}/ebbmark)
endif()
file(RELATIVE_PATH EBBMARK_LIB_DIR_FROM_BIN
    ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${EBBMARK_INSTALL_LIB_DIR})
# The Debian revision: the package is ebbmark_<version>-<revision>.
set(EBBMARK_DEBIAN_REVISION 1)
