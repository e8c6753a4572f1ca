# The dialog builder, the three dialogs, message boxes and the document's notices.
target_sources(ebbmark_app PRIVATE
    dialogbuilder.cpp dialogbuilder.h
    dialog.cpp dialog.h
    entrydlg.cpp entrydlg.h
    sethightidedlg.cpp sethightidedlg.h
    predictdlg.cpp predictdlg.h
    aboutdlg.cpp aboutdlg.h
    messagebox.cpp messagebox.h
    ebbmarkdoc.cpp ebbmarkdoc.h
)
