#include "tidemonthview.h"

#include <QPaintEvent>
#include <QPainter>

namespace
{

constexpr int kPad = 8;

} // namespace

TideMonthView::TideMonthView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // No taller than the curve needs: the tab beside it would otherwise hold the whole tide
    // window above a small screen's height.
    setMinimumSize(480, 260);
}

void TideMonthView::setBook(TideBook book, QDate today)
{
    m_book = std::move(book);
    m_today = today;
    update();
}

QSize TideMonthView::sizeHint() const
{
    return {900, 640};
}

void TideMonthView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (m_book.months.empty()) {
        return;
    }
    const QRectF page = QRectF(rect()).adjusted(kPad, kPad, -kPad, -kPad);
    PaintTideBookPage(painter, page, m_book, m_book.months.front(),
                      TideBookPoints(m_book, this, page.size()), m_today);
}
