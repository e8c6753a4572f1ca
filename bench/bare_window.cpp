// The least a Qt Widgets program can do to show a window: one window that paints one
// rectangle. The start-up and idle benchmarks measure EBBMARK against it. Given a TEXT that
// is not empty, it draws that too, which shows what loading the fonts costs alone; given
// REPAINT_MS, it repaints itself that often, which shows what one repaint costs an idle
// process.
//
// Usage: ebbmark_bare_window WIDTH HEIGHT LEFT TOP [TEXT [REPAINT_MS]]

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <cstdlib>
#include <utility>

namespace
{

class RectangleWindow : public QWidget
{
public:
    RectangleWindow(QString text, int repaintMs) : m_text(std::move(text))
    {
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
        if (!m_text.isEmpty()) {
            painter.drawText(QPoint(20, 40), m_text);
        }
    }

private:
    QString m_text;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc < 5 || argc > 7) {
        return 2;
    }
    RectangleWindow window(argc > 5 ? QString::fromLocal8Bit(argv[5]) : QString(),
                           argc > 6 ? std::atoi(argv[6]) : 0);
    window.setWindowTitle(QStringLiteral("bare window"));
    window.move(std::atoi(argv[3]), std::atoi(argv[4]));
    window.setFixedSize(std::atoi(argv[1]), std::atoi(argv[2]));
    window.show();
    return application.exec();
}
