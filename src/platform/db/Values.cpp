#include "Values_p.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace talix::db::values {

namespace {
const QDate kDayZero(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;
} // namespace

QString dateTimeToDb(const QDateTime& dt)
{
    return dt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QDateTime> dateTimeFromDb(QStringView text)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,9}))?)?)?$)"));
    const auto m = re.match(text.trimmed().toString());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.capturedView(1).toInt(), m.capturedView(2).toInt(), m.capturedView(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (m.hasCaptured(4)) {
        int ms = 0;
        if (m.hasCaptured(7))
            ms = (m.captured(7) + QStringLiteral("00")).left(3).toInt();
        time = QTime(m.capturedView(4).toInt(), m.capturedView(5).toInt(),
                     m.hasCaptured(6) ? m.capturedView(6).toInt() : 0, ms);
        if (!time.isValid())
            return std::nullopt;
    }
    return QDateTime(date, time, Qt::LocalTime);
}

double dateTimeToDays(const QDateTime& dt)
{
    const QDateTime local = dt.toLocalTime();
    const double days = double(kDayZero.daysTo(local.date()));
    const double fraction = double(local.time().msecsSinceStartOfDay()) / double(kMsPerDay);
    // Before day zero the fraction still counts forward from midnight, as the module's
    // date arithmetic expects.
    return days < 0 ? days - fraction : days + fraction;
}

QDateTime daysToDateTime(double days)
{
    const double whole = std::trunc(days);
    const double fraction = std::fabs(days - whole);
    const QDate date = kDayZero.addDays(qint64(whole));
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(std::llround(fraction * kMsPerDay) % kMsPerDay));
    return QDateTime(date, time, Qt::LocalTime);
}

} // namespace talix::db::values
