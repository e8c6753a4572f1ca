# Where an install puts the program's files: read by the install rules and by their checks.
set(EBBMARK_APP_ID org.ebbmark.Ebbmark)
set(EBBMARK_ICON_SIZES 32 48 64 128 256)
set(EBBMARK_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/ebbmark)
# The program finds its data relative to its own directory, so the same build serves any
# prefix: make install into /usr/local, the Debian package under /usr, or a DESTDIR.
file(RELATIVE_PATH EBBMARK_DATA_DIR_FROM_BIN
    ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/ebbmark)
