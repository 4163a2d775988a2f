#pragma once
// The bundled faces of the health report and its chart images (FreeSans and
// FreeSans Bold, built into the client as resources), so the pages and the
// charts look the same whatever fonts the machine has.

#include <QFont>
#include <QString>

// Registers both faces with the font database once (from any thread) and
// gives their family name.
QString kelvixReportFontFamily();

// The face at `points` (a point is a device unit on the report's 72-dpi
// surfaces), regular or bold, without hinting so that measured widths hold
// on every device, and without ligatures so that the PDF's text reads back
// letter for letter.
QFont kelvixReportFont(double points, bool bold);
