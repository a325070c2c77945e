/*
 * Parses CSV text in one pass with a single index. Each loop turn reads one field, quoted or bare.
 * A following comma continues the row; a CR, LF or the end of the text closes it. For example,
 * a,"b""c" followed by CR LF gives one row, a and b"c. Empty text gives no rows.
 */
#include "apoyo/CsvPrueba.h"

#include <stdexcept>

namespace holdara::pruebas {

std::vector<std::vector<std::string>> LeerCsv(const std::string& t) {
    std::vector<std::vector<std::string>> filas;
    std::vector<std::string> fila;
    size_t i = 0;
    while (i < t.size()) {
        std::string campo;
        if (t[i] == '"') {
            ++i;
            for (;;) {
                if (i >= t.size()) throw std::runtime_error("CSV: comillas sin cerrar");
                if (t[i] == '"') {
                    if (i + 1 < t.size() && t[i + 1] == '"') {
                        campo += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                campo += t[i++];
            }
            // After the closing quote, only a separator, a line end or the end of the text may
            // follow.
            if (i < t.size() && t[i] != ',' && t[i] != '\r' && t[i] != '\n')
                throw std::runtime_error("CSV: texto despues de las comillas");
        } else {
            while (i < t.size() && t[i] != ',' && t[i] != '\r' && t[i] != '\n') {
                if (t[i] == '"') throw std::runtime_error("CSV: comillas dentro de un campo sin comillas");
                campo += t[i++];
            }
        }
        fila.push_back(std::move(campo));
        if (i < t.size() && t[i] == ',') {
            ++i;
            // A comma as the very last character still owes a field, since the loop would
            // otherwise end without adding it.
            if (i == t.size()) fila.emplace_back();
            continue;
        }
        if (i < t.size() && t[i] == '\r') ++i;
        if (i < t.size() && t[i] == '\n') ++i;
        filas.push_back(std::move(fila));
        fila.clear();
    }
    // Keeps a final row that has no line end.
    if (!fila.empty()) filas.push_back(std::move(fila));
    return filas;
}

}  // namespace holdara::pruebas
