/*
 * Field keeps no value of its own: names, types and sizes come from the owning recordset's column
 * descriptions at its index, and values are read and written through the recordset's Leer,
 * LeerOriginal and Escribir.
 */
#include "db/ado/Field.h"

#include "db/ado/Ado.h"
#include "db/ado/EstadoRecordset.h"

namespace holdara {

const std::string& Field::Name() const { return rs_->datos.Columnas[i_].Nombre; }

int Field::Type() const { return rs_->datos.Columnas[i_].Tipo; }

int64_t Field::DefinedSize() const { return rs_->datos.Columnas[i_].TamanoDefinido; }

// A null gives 0 and a text gives its byte count ("abc" gives 3); any other value reports
// DefinedSize.
int64_t Field::ActualSize() const {
    const Valor v = Value();
    if (EsNulo(v)) return 0;
    if (auto s = std::get_if<std::string>(&v)) return static_cast<int64_t>(s->size());
    return DefinedSize();
}

Valor Field::Value() const { return rs_->Leer(i_); }

void Field::Value(const Valor& valor) { rs_->Escribir(i_, valor); }

Valor Field::OriginalValue() const { return rs_->LeerOriginal(i_); }

}  // namespace holdara
