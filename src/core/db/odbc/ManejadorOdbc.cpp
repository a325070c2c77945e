/*
 * Wraps SQLAllocHandle and SQLFreeHandle so that one object owns one handle; a move leaves the
 * source null, so only the last owner frees it.
 */
#include "db/odbc/ManejadorOdbc.h"

#include <utility>

#include "db/ado/Motor.h"
#include "db/odbc/ClasificadorErroresOdbc.h"
#include "db/odbc/DiagnosticoOdbc.h"

namespace holdara {

ManejadorOdbc::ManejadorOdbc(SQLSMALLINT tipo, SQLHANDLE padre) : tipo_(tipo) {
    SQLRETURN r = SQLAllocHandle(tipo, padre, &h_);
    if (!SQL_SUCCEEDED(r)) {
        h_ = SQL_NULL_HANDLE;
        // The reason, if any, is recorded on the parent handle.
        std::vector<DiagnosticoOdbc> diags;
        if (padre != SQL_NULL_HANDLE) {
            // A statement's parent is a connection; a connection's parent is the environment.
            SQLSMALLINT tipoPadre = tipo == SQL_HANDLE_STMT ? SQL_HANDLE_DBC : SQL_HANDLE_ENV;
            diags = DiagnosticoOdbc::Leer(tipoPadre, padre);
        }
        // A fallback record keeps the thrown error from having no entries.
        if (diags.empty()) diags.push_back({"HY001", 0, "Could not allocate an ODBC handle"});
        throw ClasificadorErroresOdbc::Fallo(diags, Dialecto::SqlServer, true, "ODBC");
    }
}

ManejadorOdbc::~ManejadorOdbc() { Liberar(); }

ManejadorOdbc::ManejadorOdbc(ManejadorOdbc&& otro) noexcept
    : tipo_(otro.tipo_), h_(std::exchange(otro.h_, nullptr)) {}

ManejadorOdbc& ManejadorOdbc::operator=(ManejadorOdbc&& otro) noexcept {
    if (this != &otro) {
        // The handle already held is freed before the other one is taken.
        Liberar();
        tipo_ = otro.tipo_;
        h_ = std::exchange(otro.h_, nullptr);
    }
    return *this;
}

void ManejadorOdbc::Liberar() {
    if (h_ != SQL_NULL_HANDLE) {
        SQLFreeHandle(tipo_, h_);
        h_ = SQL_NULL_HANDLE;
    }
}

}  // namespace holdara
