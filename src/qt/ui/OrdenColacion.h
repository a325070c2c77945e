#pragma once
// The operator's order of texts for the lookups: Qt's collation of the
// operator's locale, with one sort key made per text before a sort.

#include <QLocale>

#include "lookup/OrdenDeTextos.h"

namespace holdara {

// The collation of `idioma`; the C locale (no language set) sorts as Spanish,
// the suite's language.
OrdenDeTextos OrdenColacion(const QLocale& idioma = QLocale());

}  // namespace holdara
