#pragma once

#include "tidebookpage.h"

#include <QWidget>

// A month of the tide book as a widget: the page the book prints, on white, today marked.
class TideMonthView : public QWidget
{
    Q_OBJECT

public:
    explicit TideMonthView(QWidget* parent = nullptr);

    // The book's first month is shown.
    void setBook(TideBook book, QDate today);
    const TideBook& book() const { return m_book; }
    QDate today() const { return m_today; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TideBook m_book;
    QDate m_today;
};
