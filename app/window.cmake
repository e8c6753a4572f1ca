# The main frame, the application object and its help viewer. The help page sits beside the
# executable, where the program looks for it first.
ebbmark_copy_help_page(${CMAKE_BINARY_DIR})
target_sources(ebbmark_app PRIVATE
    ebbmarkapp.cpp ebbmarkapp.h
    mainframe.cpp mainframe.h
    helpviewer.cpp helpviewer.h
    settingswatcher.cpp settingswatcher.h
    sethightidecommand.cpp
)
