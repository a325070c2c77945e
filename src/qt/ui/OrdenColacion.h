#pragma once
// The operator's order of texts for the lookups: the collation of the
// operator's locale, as QCollator orders texts with letter case ignored (see
// ClavesColacion).

#include <QLocale>

#include "lookup/OrdenDeTextos.h"

namespace holdara {

// The collation of `idioma`; the C locale (no language set) sorts as Spanish,
// the suite's language.
OrdenDeTextos OrdenColacion(const QLocale& idioma = QLocale());

}  // namespace holdara
