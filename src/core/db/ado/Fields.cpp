/*
 * Fields looks up the recordset's Field list by position or by name, ignoring case. Count and both
 * Item overloads first require the recordset to be open. A position or name that is not there
 * throws ElementoNoEncontrado.
 */
#include "db/ado/Fields.h"

#include "db/ado/Ado.h"
#include "db/ado/EstadoRecordset.h"

namespace holdara {

namespace {

// Only ASCII a–z are folded to upper case, so "Nombre" matches "NOMBRE", but any other byte must
// match exactly.
bool IgualSinCaso(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

[[noreturn]] void NoEsta() {
    throw ErrorEjecucion(CodigoError::ElementoNoEncontrado,
                         "Item cannot be found in the collection corresponding to the requested name or ordinal.",
                         "holdara");
}

}  // namespace

long Fields::Count() const {
    rs_->ExigirAbierto();
    return static_cast<long>(rs_->lista.size());
}

Field& Fields::Item(long indice) {
    rs_->ExigirAbierto();
    if (indice < 0 || indice >= static_cast<long>(rs_->lista.size())) NoEsta();
    return rs_->lista[static_cast<size_t>(indice)];
}

// Returns the first match in column order, so of two names equal ignoring case the lower position
// wins. Unlike Item, it does not check that the recordset is open.
long Fields::Buscar(std::string_view nombre) const {
    for (size_t i = 0; i < rs_->lista.size(); ++i)
        if (IgualSinCaso(rs_->datos.Columnas[i].Nombre, nombre)) return static_cast<long>(i);
    return -1;
}

Field& Fields::Item(std::string_view nombre) {
    rs_->ExigirAbierto();
    long i = Buscar(nombre);
    if (i < 0) NoEsta();
    return rs_->lista[static_cast<size_t>(i)];
}

std::vector<Field>::iterator Fields::begin() { return rs_->lista.begin(); }
std::vector<Field>::iterator Fields::end() { return rs_->lista.end(); }

}  // namespace holdara
