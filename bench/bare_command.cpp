// The bare command-line program the headless modes are measured against: a Qt Core
// application that prints one line.

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream(stdout) << "bare\n";
    return 0;
}
