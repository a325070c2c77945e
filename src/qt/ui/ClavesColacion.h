#pragma once
// Binary sort keys in the operator's collation. ICU's collator is opened and
// set up as QCollator sets up its own (the locale's rules, letter case
// ignored), so the keys order texts exactly as QCollator::compare does, the
// empty text first; but a million of them are made in a fraction of the time
// ICU takes to make its own sort keys.
//
// How: at the strength used (accents count, case does not) ICU orders two
// texts by their primary weights, then by their secondary weights, each a
// sequence compared item by item, the shorter first when one begins the
// other. A key here is those two sequences written compactly: each weight as
// its rank among the weights met in this sort (one byte while they are few),
// and the runs of the common secondary weight (the weight of a letter without
// an accent) as one count. Weights come from ICU's own collation elements;
// the ASCII characters that have a single element of their own, in no
// contraction, are read once from a table. What every text begins with
// decides nothing and is left out of the keys when the table covers them all.

#include <QLocale>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "lookup/OrdenDeTextos.h"

struct UCollator;
struct UCollationElements;

namespace holdara {

class ClavesColacion {
public:
    explicit ClavesColacion(const QLocale& idioma);
    ~ClavesColacion();
    ClavesColacion(const ClavesColacion&) = delete;
    ClavesColacion& operator=(const ClavesColacion&) = delete;

    // False when ICU has no collator for the locale (QCollator then holds
    // every text equal).
    bool Abierta() const { return colacion_ != nullptr; }

    // The keys of the texts (UTF-8, read as QString::fromUtf8 reads them).
    ClavesDeTextos De(size_t cuantos, const TextoAOrdenar& texto) const;

    // The same keys as ICU makes them, one call per text (the slow way, for
    // a collator whose settings the compact keys do not cover).
    ClavesDeTextos DeIcu(size_t cuantos, const TextoAOrdenar& texto) const;

private:
    // A collation element as the keys need it: its primary and secondary
    // weights (0 when it has none at that level).
    struct Elemento {
        uint32_t primaria;
        uint16_t secundaria;
    };
    // Appends the elements of a UTF-16 text, read with `it`.
    void Elementos(UCollationElements* it, const char16_t* texto, int32_t largo, std::vector<Elemento>& destino) const;

    UCollator* colacion_ = nullptr;
    bool compactas_ = false;  // the compact keys order texts as ICU does with these settings
    // The ASCII characters that have one element, or none (ignorable), and
    // that no contraction involves: their element is read from elementoAscii_.
    std::array<bool, 256> porTabla_{};
    std::array<Elemento, 128> elementoAscii_{};
    uint16_t secundariaComun_ = 0x0500;
};

}  // namespace holdara
