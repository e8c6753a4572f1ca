# The dialog builder, the three dialogs, message boxes and the document's notices.
target_sources(ebbmark_app PRIVATE
    dialogbuilder.cpp dialogbuilder.h
    dialog.cpp dialog.h
    sethightidedlg.cpp sethightidedlg.h
    predictdlg.cpp predictdlg.h
    aboutdlg.cpp aboutdlg.h
    messagebox.cpp messagebox.h
    ebbmarkdoc.cpp ebbmarkdoc.h
)

# Pictures of the dialogs and notices for docs/screenshots.
qt_add_executable(ebbmark_screenshots ${PROJECT_SOURCE_DIR}/tools/screenshots.cpp)
target_link_libraries(ebbmark_screenshots PRIVATE ebbmark_app)
set_target_properties(ebbmark_screenshots PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
