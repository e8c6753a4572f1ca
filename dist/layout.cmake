# Where an install puts the program's files: read by the install rules and by their checks.
set(EBBMARK_APP_ID org.ebbmark.Ebbmark)
# Every size of the hicolor theme from 16 to 256.
set(EBBMARK_ICON_SIZES 16 22 24 32 36 48 64 72 96 128 192 256)
set(EBBMARK_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/ebbmark)
# The program finds its data relative to its own directory, so the same build serves any
# prefix: make install into /usr/local, the Debian package under /usr, or a DESTDIR.
file(RELATIVE_PATH EBBMARK_DATA_DIR_FROM_BIN
    ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/ebbmark)
# The Debian revision: the package is ebbmark_<version>-<revision>.
set(EBBMARK_DEBIAN_REVISION 1)
