# The dialog builder, the three dialogs and the document's notices.
