/*
 * Escapes one UTF-16 unit in hexadecimal: two digits up to U+00FF, four digits above.
 */
#include "results/controlescape.h"

namespace tv {

QString controlEscape(char16_t c)
{
    if (c > 0xFF)
        return QStringLiteral("\\u%1").arg(unsigned(c), 4, 16, QLatin1Char('0'));
    return QStringLiteral("\\x%1").arg(unsigned(c), 2, 16, QLatin1Char('0'));
}

} // namespace tv
