#include "ReportError.h"

namespace talix::report {

ReportError::ReportError(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

} // namespace talix::report
