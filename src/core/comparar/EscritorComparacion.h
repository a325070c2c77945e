#pragma once
// A comparison of two companies written for people (texto: a line per table,
// its examples under it), for spreadsheets (csv: a header row, a row per
// table, RFC 4180 with formulas defused) or for programs (json).

#include <string>

#include "comparar/ComparacionEmpresas.h"

namespace holdara {

enum class FormatoComparacion { Texto, Csv, Json };

class EscritorComparacion {
public:
    static std::string Texto(const ComparacionEmpresas& c);
    static std::string Csv(const ComparacionEmpresas& c);
    static std::string Json(const ComparacionEmpresas& c);
    static std::string Escribir(const ComparacionEmpresas& c, FormatoComparacion formato);

    // An example as one line: its key, and the differing columns in brackets.
    static std::string TextoEjemplo(const EjemploFila& e);
    // The notes of a table as one text ("" when none).
    static std::string Notas(const ComparacionTabla& t);
};

}  // namespace holdara
