/*
 * Resolves column names against the sources of one query scope, falling back to the enclosing
 * scope. A qualified name looks only at the source whose reference matches, without regard to
 * case; an unqualified name scans every source.
 */
#include "db/tsql/Ambito.h"

#include "db/sql/TextoSinCaso.h"

namespace holdara::tsql {

const ColumnaEsquema* Ambito::Buscar(const std::vector<std::string>& partes) const {
    if (partes.empty()) return nullptr;
    const std::string& columna = partes.back();
    // With a qualifier, the first source whose reference matches decides: it gives its column or
    // nothing.
    if (partes.size() >= 2) {
        const std::string& ref = partes[partes.size() - 2];
        for (const auto& f : fuentes_) {
            if (!textosql::IgualesSinCaso(f.Referencia, ref)) continue;
            for (const auto& c : f.Columnas)
                if (textosql::IgualesSinCaso(c.Nombre, columna)) return &c;
            return nullptr;
        }
        return exterior_ ? exterior_->Buscar(partes) : nullptr;
    }
    // An unqualified name found twice is ambiguous. A source whose columns are unknown makes a
    // found name uncertain and stops the outward search.
    const ColumnaEsquema* hallada = nullptr;
    bool desconocida = false;
    for (const auto& f : fuentes_) {
        if (!f.Conocida) desconocida = true;
        for (const auto& c : f.Columnas)
            if (textosql::IgualesSinCaso(c.Nombre, columna)) {
                if (hallada) return nullptr;  // ambiguous: the engine will say so
                hallada = &c;
            }
    }
    if (hallada) return desconocida ? nullptr : hallada;
    if (desconocida) return nullptr;
    return exterior_ ? exterior_->Buscar(partes) : nullptr;
}

bool Ambito::EsLocal(const std::vector<std::string>& partes) const {
    if (partes.empty()) return false;
    for (const auto& f : fuentes_) {
        if (partes.size() >= 2) {
            if (textosql::IgualesSinCaso(f.Referencia, partes[partes.size() - 2])) return true;
            continue;
        }
        // A source with unknown columns may hold any name, so the reference counts as local.
        if (!f.Conocida) return true;
        for (const auto& c : f.Columnas)
            if (textosql::IgualesSinCaso(c.Nombre, partes.back())) return true;
    }
    return false;
}

}  // namespace holdara::tsql
