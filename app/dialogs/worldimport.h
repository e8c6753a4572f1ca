#pragma once

#include <QString>

class QWidget;

// How adding the world's stations from the window ended.
enum class WorldImportEnd { Added, Declined, Cancelled, Failed };

// Runs ebbmark-import-stations --progress once the user agrees, with a progress bar and
// Cancel. Without Node.js or npm it says how to install them. `problem`: why it failed, the
// importer's words, to be shown as plain text.
WorldImportEnd RunWorldImport(QWidget* parent, QString* problem);

// The importer run: the one installed beside this program unless replaced (empty restores
// it). Returns the previous one.
QString SetWorldImporter(QString program);
