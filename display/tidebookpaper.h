#pragma once

#include <QLocale>
#include <QPageSize>

// The tide book's paper in the locale: Letter where it measures in US units, else A4.
QPageSize::PageSizeId TideBookPaper(const QLocale& locale);
