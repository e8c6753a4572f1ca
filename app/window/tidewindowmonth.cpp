// The tide window's month view and its printing.

#include "app/window/tidewindow.h"

#include "app/cli/tidebook.h"
#include "display/tidebookpaper.h"
#include "display/tidechartview.h"
#include "display/tidemonthview.h"
#include "model/tideclock.h"

#include <QLabel>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

QWidget* TideWindow::MonthViewBeside(TideChartView* chart)
{
    m_views = new QTabWidget(this);
    m_views->addTab(chart, tr("C&urve"));
    m_month = new TideMonthView(m_views);
    m_month->setAccessibleName(tr("Tide month"));
    m_views->addTab(m_month, tr("&Month"));
    // The month takes the whole window, the curve's caption and table are the curve's; it is
    // computed only while it is shown.
    connect(m_views, &QTabWidget::currentChanged, this, [this] {
        m_caption->setVisible(!ShowingMonth());
        m_table->setVisible(!ShowingMonth());
        m_previous->setText(ShowingMonth() ? tr("&Previous month") : tr("&Previous day"));
        m_next->setText(ShowingMonth() ? tr("&Next month") : tr("&Next day"));
        RefreshMonth();
    });
    return m_views;
}

QWidget* TideWindow::PrintButton()
{
    m_print = new QPushButton(tr("P&rint..."), this);
    m_print->setFocusPolicy(Qt::TabFocus);
    connect(m_print, &QPushButton::clicked, this, &TideWindow::PrintMonth);
    return m_print;
}

void TideWindow::ShowMonth(bool month)
{
    m_views->setCurrentWidget(month ? static_cast<QWidget*>(m_month) : m_chart);
}

bool TideWindow::ShowingMonth() const
{
    return m_views && m_views->currentWidget() == m_month;
}

void TideWindow::RefreshMonth()
{
    if (!ShowingMonth()) {
        return;
    }
    const tides::Station* station = m_station ? m_station() : nullptr;
    const QDate today = DayOf(Moment(), TideZone(station));
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(m_monthOffset);
    // A month beyond the station's years is left empty rather than predicted wrongly.
    TideBook book = TideBookCoverage(station, first, 1).isEmpty()
                        ? MakeTideBook(theTideClock, station, first, 1, m_units())
                        : TideBook{};
    m_month->setBook(std::move(book), today);
}

void TideWindow::PrintMonthOn(QPrinter& printer) const
{
    const TideBook& book = m_month->book();
    QPainter painter;
    if (book.months.empty() || !painter.begin(&printer)) {
        return;
    }
    const QRectF page(QPointF(0, 0), QSizeF(printer.width(), printer.height()));
    PaintTideBookPage(painter, page, book, book.months.front(),
                      TideBookPoints(book, &printer, page.size()));
}

void TideWindow::PrintMonth()
{
    // The month printed is the one the month view shows.
    const bool shown = ShowingMonth();
    ShowMonth(true);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(TideBookPaper(QLocale())));
    printer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    printer.setDocName(tr("Tides at %1").arg(m_days.place));
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { PrintMonthOn(*target); });
    preview.exec();
    ShowMonth(shown);
}
