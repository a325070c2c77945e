#pragma once
// The order in which a lookup sorts texts "as text": the operator's language,
// not byte order. The program hands the lookup the operator's collation
// through the UI door; without one the lookup uses the default here, made for
// the Latin letters the suite's data is written in: "Ñ" is a letter of its own
// after "N", an accented letter sorts beside its base letter (accents only
// break ties), and letter case is ignored, as everywhere in the suite: texts
// that differ only by it keep their order.
//
// An order gives every text to sort a binary key, all in one buffer, made
// once per sort: the lookup then sorts a million rows by comparing bytes,
// whatever the rules of the language behind the keys.

#include <cstddef>
#include <functional>
#include <string_view>

#include "lookup/ClavesDeTextos.h"

namespace holdara {

// Text i of those to sort (UTF-8); it stays valid until the sort ends.
using TextoAOrdenar = std::function<std::string_view(size_t i)>;
// The keys of `cuantos` texts, one per text in their order.
using OrdenDeTextos = std::function<ClavesDeTextos(size_t cuantos, const TextoAOrdenar& texto)>;

// The default order; its keys are ClavesOrdenTexto's.
OrdenDeTextos OrdenTextosPredeterminado();

}  // namespace holdara
