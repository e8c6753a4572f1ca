#include "app/picture/tidebookpdf.h"

#include "app/cli/tidebook.h"
#include "display/tidebookpage.h"
#include "display/tidebookpaper.h"
#include "platform/regularfile.h"

#include <QBuffer>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>

namespace
{

constexpr int kResolution = 300; // dots an inch of the page's coordinates
constexpr double kMarginMillimetres = 12;

} // namespace

QString WriteTideBookPdf(const QString& path, const TideBook& book)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kResolution);
        writer.setPageSize(QPageSize(TideBookPaper(QLocale())));
        writer.setPageMargins(QMarginsF(kMarginMillimetres, kMarginMillimetres, kMarginMillimetres,
                                        kMarginMillimetres),
                              QPageLayout::Millimeter);
        writer.setTitle(QStringLiteral("Tides at %1").arg(book.place));
        writer.setCreator(QStringLiteral("EBBMARK"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            return QStringLiteral("cannot make the PDF of %1").arg(path);
        }
        const QRectF page(QPointF(0, 0), QSizeF(writer.width(), writer.height()));
        const double points = TideBookPoints(book, &writer, page.size());
        for (std::size_t i = 0; i < book.months.size(); ++i) {
            if (i > 0) {
                writer.newPage();
            }
            PaintTideBookPage(painter, page, book, book.months[i], points);
        }
        painter.end();
    }
    if (QString problem; !ReplaceRegularFile(path, pdf, &problem)) {
        return QStringLiteral("cannot write %1: %2").arg(path, problem);
    }
    return {};
}
