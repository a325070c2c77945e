#pragma once
// ADO's Fields collection: by position from 0 or by name ignoring case;
// 3265 for a name or position that is not there.

#include <string_view>
#include <vector>

#include "db/ado/Field.h"

namespace holdara {

class Fields {
public:
    explicit Fields(EstadoRecordset* recordset) : rs_(recordset) {}

    long Count() const;
    Field& Item(long indice);
    Field& Item(std::string_view nombre);
    Field& operator[](long indice) { return Item(indice); }
    Field& operator[](std::string_view nombre) { return Item(nombre); }
    // Position of a field by name ignoring case, -1 when there is none.
    long Buscar(std::string_view nombre) const;

    std::vector<Field>::iterator begin();
    std::vector<Field>::iterator end();

private:
    EstadoRecordset* rs_;
};

}  // namespace holdara
