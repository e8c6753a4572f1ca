# The headless command line and main().
target_sources(ebbmark_app PRIVATE
    commandline.cpp commandline.h
    toolkitoptions.cpp toolkitoptions.h
)

qt_add_executable(ebbmark main.cpp)
target_link_libraries(ebbmark PRIVATE ebbmark_app)
