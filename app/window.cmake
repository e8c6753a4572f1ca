# The main frame and the application object.

# The help page sits beside the executable, where the program looks for it first.
configure_file(${PROJECT_SOURCE_DIR}/res/ebbmark.html ${CMAKE_BINARY_DIR}/ebbmark.html COPYONLY)

target_sources(ebbmark_app PRIVATE
    ebbmarkapp.cpp ebbmarkapp.h
    mainframe.cpp mainframe.h
    settingswatcher.cpp settingswatcher.h
    sethightidecommand.cpp
)
