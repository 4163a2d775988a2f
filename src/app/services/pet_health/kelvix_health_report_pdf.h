#pragma once
// The health report laid out on the device: an A4 multi-page PDF of one
// kitten's saved records (hero band, stat chips, profile, weight figures and
// history, the three chart images, collar vitals, vaccinations, blood panels,
// events and notes), a coloured bar at the top and a numbered footer on every
// page. Text is set in the bundled FreeSans faces, embedded in the file, so
// every Hungarian letter prints and both platforms make the same pages.

#include "models/kelvix_health_report_payload.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

// The chart images are painted, the pages laid out and the document encoded
// off the UI thread; the caller awaits the bytes. Only an administrator
// (`canViewSensitive`) gets the microchip and passport rows.
QCoro::Task<QByteArray> generateKelvixHealthReportPdfBytes(KelvixHealthReportPayload payload,
                                                           bool canViewSensitive);

// The same work in the calling thread.
QByteArray layoutKelvixHealthReportPdf(const KelvixHealthReportPayload& payload,
                                       bool canViewSensitive);
