// The least a Qt Widgets program can do to show a window: one window that paints one
// rectangle. The start-up and idle benchmarks measure EBBMARK against it.
//
// Usage: ebbmark_bare_window WIDTH HEIGHT LEFT TOP

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <cstdlib>

namespace
{

class RectangleWindow : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::red);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc != 5) {
        return 2;
    }
    RectangleWindow window;
    window.setWindowTitle(QStringLiteral("bare window"));
    window.move(std::atoi(argv[3]), std::atoi(argv[4]));
    window.setFixedSize(std::atoi(argv[1]), std::atoi(argv[2]));
    window.show();
    return application.exec();
}
