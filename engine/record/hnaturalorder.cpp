#include "engine/record/hnaturalorder.h"

#include <QLocale>
#include <QStringView>

namespace HNaturalOrder {

const QCollator &collator()
{
    static const QCollator c = [] {
        QLocale locale;
        if (locale.language() == QLocale::C)
            locale = QLocale(QLocale::Chinese, QLocale::China);
        QCollator made(locale);
        made.setNumericMode(true);
        // QCollator sets itself up at its first comparison: done here, before
        // the window's thread and a step's thread share it.
        made.compare(QStringLiteral("a"), QStringLiteral("b"));
        return made;
    }();
    return c;
}

int comparePaths(const QString &a, const QString &b)
{
    const QCollator &order = collator();
    const auto partsA = QStringView(a).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const auto partsB = QStringView(b).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const qsizetype common = qMin(partsA.size(), partsB.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (const int c = order.compare(partsA.at(i), partsB.at(i)))
            return c;
    }
    return partsA.size() < partsB.size() ? -1 : partsA.size() > partsB.size() ? 1 : 0;
}

} // namespace HNaturalOrder
