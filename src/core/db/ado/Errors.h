#pragma once
// ADO's Errors collection: the provider's error list of the last operation
// that reached the database (Count, Item(i), Clear). Entries are ErrorProveedor
// records (Number, SQLState, NativeError, Description, Source).

#include <vector>

#include "db/ado/Motor.h"

namespace holdara {

using Error = ErrorProveedor;

class Errors {
public:
    long Count() const { return static_cast<long>(lista_.size()); }
    // 3265 when i is out of range, as ADO's collections do.
    const Error& Item(long i) const;
    const Error& operator[](long i) const { return Item(i); }
    void Clear() { lista_.clear(); }

    auto begin() const { return lista_.begin(); }
    auto end() const { return lista_.end(); }

    // The layer replaces the list when an operation fails or warns.
    void Reemplazar(std::vector<Error> lista) { lista_ = std::move(lista); }

private:
    std::vector<Error> lista_;
};

}  // namespace holdara
