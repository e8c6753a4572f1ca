// The least a Qt Widgets program can do to show a window like EBBMARK's: a window with a menu
// bar over an area that paints one rectangle and one line of text. The start-up and idle
// benchmarks measure EBBMARK against it. --shape-only leaves out the menu bar and the text,
// which shows what loading the menus and the fonts costs; --repaint MS repaints the area
// that often, as EBBMARK's view repaints itself.
//
// Usage: ebbmark_bare_window WIDTH HEIGHT LEFT TOP [--shape-only] [--repaint MS]

#include <QApplication>
#include <QMenuBar>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdlib>
#include <cstring>

namespace
{

class RectangleArea : public QWidget
{
public:
    RectangleArea(bool text, int repaintMs) : m_text(text)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        if (repaintMs > 0) {
            startTimer(repaintMs);
        }
    }

protected:
    void timerEvent(QTimerEvent*) override { update(); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::red);
        if (m_text) {
            painter.drawText(QPoint(20, 40), QStringLiteral("Riva Zezev"));
        }
    }

private:
    bool m_text;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc < 5) {
        return 2;
    }
    bool shapeOnly = false;
    int repaintMs = 0;
    for (int i = 5; i < argc; ++i) {
        if (std::strcmp(argv[i], "--shape-only") == 0) {
            shapeOnly = true;
        } else if (std::strcmp(argv[i], "--repaint") == 0 && i + 1 < argc) {
            repaintMs = std::atoi(argv[++i]);
        } else {
            return 2;
        }
    }
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!shapeOnly) {
        auto* menuBar = new QMenuBar(&window);
        menuBar->addMenu(QStringLiteral("&File"))
            ->addAction(QStringLiteral("E&xit"), &application, &QApplication::quit);
        menuBar->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&About"));
        layout->setMenuBar(menuBar);
    }
    layout->addWidget(new RectangleArea(!shapeOnly, repaintMs));
    window.setWindowTitle(QStringLiteral("bare window"));
    window.move(std::atoi(argv[3]), std::atoi(argv[4]));
    window.setFixedSize(std::atoi(argv[1]), std::atoi(argv[2]));
    window.show();
    return application.exec();
}
