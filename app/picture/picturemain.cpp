// The command line's picture modes: the same command line as the executable's, with the
// drawing that needs Qt Gui.

#include "app/cli/commandline.h"
#include "app/core/programlibrary.h"
#include "app/picture/tidebookpdf.h"

#include "display/render.h"

#include <QGuiApplication>

int ebbmark_picture_main(int argc, char* argv[])
{
    // Drawing a picture needs fonts, hence a GUI application, but never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The toolkit sees none of the arguments: they are all the command line's own.
    int toolkitArgc = 1;
    char* toolkitArgv[] = {argv[0], nullptr};
    QGuiApplication application(toolkitArgc, toolkitArgv);
    static constexpr PictureDrawing drawing{&RenderTidePicture, &RenderTideChartPicture,
                                            &WriteTideBookPdf};
    return RunCommandLineProgram(ProgramArguments(argc, argv), &drawing);
}
