# The headless command line.
target_sources(ebbmark_app PRIVATE
    commandline.cpp commandline.h
    toolkitoptions.cpp toolkitoptions.h
    jsontext.cpp jsontext.h
    stationmodes.cpp stationmodes.h
    stationsource.cpp stationsource.h
)
