/*
 * Reads every diagnostic record of an ODBC handle through SQLGetDiagRec into DiagnosticoOdbc
 * values. It starts with a 512-byte message buffer and grows it when a record is longer.
 */
#include "db/odbc/DiagnosticoOdbc.h"

#include <sqlext.h>

#include <algorithm>

namespace holdara {

std::vector<DiagnosticoOdbc> DiagnosticoOdbc::Leer(SQLSMALLINT tipo, SQLHANDLE manejador) {
    std::vector<DiagnosticoOdbc> registros;
    // A null handle gives an empty list without calling the driver.
    if (manejador == SQL_NULL_HANDLE) return registros;
    std::string mensaje(512, '\0');
    // Record numbers start at 1, and the bound keeps i within SQLSMALLINT.
    for (SQLSMALLINT i = 1; i < 32767; ++i) {
        SQLCHAR estado[6] = {};
        SQLINTEGER nativo = 0;
        SQLSMALLINT largo = 0;
        SQLRETURN r = SQLGetDiagRec(tipo, manejador, i, estado, &nativo,
                                    reinterpret_cast<SQLCHAR*>(mensaje.data()),
                                    static_cast<SQLSMALLINT>(mensaje.size()), &largo);
        if (r == SQL_NO_DATA || !SQL_SUCCEEDED(r)) break;
        // largo reports the message's full length even when it was cut. For example, 700 resizes
        // the buffer to 701 bytes and reads the same record again.
        if (largo >= static_cast<SQLSMALLINT>(mensaje.size())) {
            // Cut short: read the same record again with room for all of it.
            mensaje.assign(static_cast<size_t>(largo) + 1, '\0');
            r = SQLGetDiagRec(tipo, manejador, i, estado, &nativo, reinterpret_cast<SQLCHAR*>(mensaje.data()),
                              static_cast<SQLSMALLINT>(mensaje.size()), &largo);
            if (!SQL_SUCCEEDED(r)) break;
        }
        // A negative or oversized length is clamped, so the copy never reads beyond the buffer.
        size_t n = std::min<size_t>(static_cast<size_t>(largo < 0 ? 0 : largo), mensaje.size());
        registros.push_back({std::string(reinterpret_cast<char*>(estado)), nativo, std::string(mensaje.data(), n)});
        // The buffer goes back to 512 bytes after a larger read, before the next record.
        if (mensaje.size() > 512) mensaje.assign(512, '\0');
    }
    return registros;
}

}  // namespace holdara
