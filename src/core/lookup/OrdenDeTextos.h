#pragma once
// The order in which a lookup sorts texts "as text": the operator's language,
// not byte order. The program hands the lookup the operator's collation
// through the UI door; without one the lookup uses the default here, made for
// the Latin letters the suite's data is written in: "Ñ" is a letter of its own
// after "N", an accented letter sorts beside its base letter (accents only
// break ties), and letter case is ignored, as everywhere in the suite: texts
// that differ only by it keep their order.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace holdara {

// How two texts compare (< 0, 0, > 0), by their positions in the texts given
// to the order that made it.
using ComparacionTextos = std::function<int(uint32_t a, uint32_t b)>;
// Made once per sort with every text to sort, so that an order can prepare
// one key per text before the comparisons start; the texts stay valid until
// the sort ends.
using OrdenDeTextos = std::function<ComparacionTextos(const std::vector<std::string_view>& textos)>;

// The default order (the texts are UTF-8); its keys are ClavesOrdenTexto.
OrdenDeTextos OrdenTextosPredeterminado();

}  // namespace holdara
