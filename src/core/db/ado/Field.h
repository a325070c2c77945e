#pragma once
// ADO's Field: one column of the recordset's current row. Reading gives the
// value as the column's ADO type holds it; assigning converts the value to that
// type (as ADO does) and starts editing the row.

#include <cstdint>
#include <string>

#include "comun/Valor.h"

namespace holdara {

class EstadoRecordset;

class Field {
public:
    Field(EstadoRecordset* recordset, size_t indice) : rs_(recordset), i_(indice) {}
    Field(const Field&) = default;
    // Assignment between fields would copy the handle, not the value: say which.
    Field& operator=(const Field&) = delete;

    const std::string& Name() const;
    int Type() const;              // ADO data type (adVarChar 200, adInteger 3, ...)
    int64_t DefinedSize() const;
    int64_t ActualSize() const;    // bytes of a text value, the defined size otherwise

    // 3021 at BOF/EOF, 3704 on a closed recordset.
    Valor Value() const;
    // 3251 on a read-only recordset or one without a single base table; the value
    // is converted to the field's type (-2147217887 when it cannot be).
    void Value(const Valor& valor);
    Field& operator=(const Valor& valor) {
        Value(valor);
        return *this;
    }
    // The value as read from the database, before this edit.
    Valor OriginalValue() const;

    size_t Indice() const { return i_; }

private:
    EstadoRecordset* rs_;
    size_t i_;
};

}  // namespace holdara
