#include "tides/filetables.h"

#include "tides/readerprocess.h"
#include "tides/tcdreader.h"

namespace tides
{

FileTables readFileTables(const std::string& path)
{
    return decodeTables(answerOfReader([&path] { return readTablesAnswer(path); }));
}

} // namespace tides
