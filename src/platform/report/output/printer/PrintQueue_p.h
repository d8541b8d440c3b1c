#pragma once

#include <QString>

namespace talix::report {

// What the print system says of one queue and of the job last handed to it. Qt hands a
// finished job to CUPS without looking at the answer, and QPrinterInfo does not say
// whether a queue takes jobs: both are asked of CUPS here.
namespace printqueue {

// Why the queue cannot take a job now, in Portuguese ("não está aceitando trabalhos"), or
// empty when it can (or when the print system does not know the queue: Qt then fails on
// its own).
QString refusal(const QString& printer);

// Why the job the calling thread handed to the print system last was not taken, or empty
// when it was. Call right after the printer's painter ended.
QString lastSubmissionFailure();

} // namespace printqueue
} // namespace talix::report
