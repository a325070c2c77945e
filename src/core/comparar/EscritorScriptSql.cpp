/*
 * Writes the update script as statements reach it through the EscritorScript callbacks: Empezar
 * first, then Tabla and the row calls for each table, and Terminar last. Inserts and updates go
 * straight to the stream. Deletes go to a temporary file, one per run of Borrar calls for the same
 * table, and Terminar copies those files out in reverse order before the COMMIT. A row call is
 * skipped when its digit in `tipos` is off, and Sentencias counts the row calls that wrote
 * something.
 */
#include "comparar/EscritorScriptSql.h"

#include <cstdio>
#include <ostream>

#include "comun/ErrorRegistro.h"

namespace holdara {

namespace {

// Comment text on one line.
std::string Comentario(std::string texto) {
    // Line ends become spaces so that a name holding one cannot end the -- comment and start a
    // statement line.
    for (char& c : texto)
        if (c == '\r' || c == '\n') c = ' ';
    return texto;
}

}  // namespace

// Holds the deletes waiting for one table. The file is closed when the entry is destroyed, and
// tmpfile removes it on close.
struct EscritorScriptSql::Pendientes {
    std::string Tabla;
    std::FILE* Archivo = nullptr;
    ~Pendientes() {
        if (Archivo) std::fclose(Archivo);
    }
};

EscritorScriptSql::EscritorScriptSql(std::ostream& salida, std::string tipos)
    : salida_(salida), tipos_(std::move(tipos)) {}
EscritorScriptSql::~EscritorScriptSql() = default;

std::string EscritorScriptSql::Literal(const Valor& v, int tipoAdo) {
    std::string r = ComparadorTablas::Literal(v, tipoAdo);
    // Only text values that came out as N'...' literals are rewritten; anything else is returned
    // as ComparadorTablas gave it.
    if (!std::holds_alternative<std::string>(v) || r.rfind("N'", 0) != 0) return r;
    // Line ends leave the literal as NCHAR(..) pieces.
    std::string s;
    // Example: the text a, LF, b as N'a<LF>b' becomes N'a' + NCHAR(10) + N'b'.
    for (char c : r) {
        if (c == '\n' || c == '\r')
            s += std::string("' + NCHAR(") + (c == '\n' ? "10" : "13") + ") + N'";
        else
            s += c;
    }
    return s;
}

void EscritorScriptSql::Empezar(const std::string& origen, const std::string& destino) {
    // The header names only the kinds that `tipos` enables. XACT_ABORT makes any failing statement
    // roll back the whole transaction.
    salida_ << "-- Pone al día " << Comentario(destino) << " con " << Comentario(origen) << " (tipos:"
            << (Tipo(0) ? " INSERT" : "") << (Tipo(1) ? " UPDATE" : "") << (Tipo(2) ? " DELETE" : "") << ").\n"
            << "-- Ejecútelo en la base de destino; todo o nada en una transacción.\n"
            << "SET XACT_ABORT ON;\nBEGIN TRANSACTION;\n";
}

void EscritorScriptSql::Terminar() {
    // Goes in the reverse of the order in which the files were created, so the deletes of later
    // tables run first.
    for (auto p = borrados_.rbegin(); p != borrados_.rend(); ++p) {
        salida_ << "-- " << (*p)->Tabla << ": filas que el destino tiene de más\n";
        // Writing left the file at its end, so it is rewound before being copied out.
        std::rewind((*p)->Archivo);
        char buf[65536];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, (*p)->Archivo)) > 0;) salida_.write(buf, static_cast<std::streamsize>(n));
        // A read error throws rather than writing a partial list of deletes followed by COMMIT.
        if (std::ferror((*p)->Archivo)) throw ErrorEjecucion(CodigoError::FalloNoEspecificado, "No se pudo leer un archivo temporal del script");
    }
    // Clearing destroys the entries, which closes and removes their temporary files.
    borrados_.clear();
    salida_ << "COMMIT TRANSACTION;\n";
}

void EscritorScriptSql::Tabla(const std::string& tabla, const ComparacionTabla& estado) {
    salida_ << "-- " << tabla;
    if (estado.FaltaEnDestino) salida_ << ": no existe en el destino, no se escribe";
    if (estado.FaltaEnOrigen) salida_ << ": no existe en la empresa, no se escribe";
    salida_ << "\n";
}

std::string EscritorScriptSql::Condicion(const std::vector<Columna>& columnas, const std::vector<Valor>& valores) const {
    std::string r;
    for (size_t i = 0; i < columnas.size(); ++i) {
        r += i ? " AND " : "";
        r += ComparadorTablas::Corchetes(columnas[i].Nombre);
        // Values that EsNulo or EsVacio accept are matched with IS NULL, since = NULL matches no
        // row.
        r += EsNulo(valores[i]) || EsVacio(valores[i]) ? " IS NULL" : " = " + Literal(valores[i], columnas[i].Tipo);
    }
    return r;
}

std::string EscritorScriptSql::Insercion(const std::string& tabla, const std::vector<Columna>& columnas,
                                         const std::vector<Valor>& valores) const {
    std::string nombres, lista;
    for (size_t i = 0; i < columnas.size(); ++i) {
        nombres += (i ? ", " : "") + ComparadorTablas::Corchetes(columnas[i].Nombre);
        lista += (i ? ", " : "") + Literal(valores[i], columnas[i].Tipo);
    }
    return "INSERT INTO " + ComparadorTablas::Corchetes(tabla) + " (" + nombres + ") VALUES (" + lista + ");\n";
}

void EscritorScriptSql::Insertar(const std::string& tabla, const std::vector<Columna>& columnas,
                                 const std::vector<Valor>& valores) {
    // With the insert digit off, the row is dropped and not counted.
    if (!Tipo(0)) return;
    salida_ << Insercion(tabla, columnas, valores);
    ++sentencias_;
}

void EscritorScriptSql::Actualizar(const std::string& tabla, const std::vector<Columna>& columnas,
                                   const std::vector<Valor>& valores, const std::vector<Columna>& clave,
                                   const std::vector<Valor>& valoresClave) {
    if (!Tipo(1)) return;
    std::string asignaciones;
    for (size_t i = 0; i < columnas.size(); ++i)
        asignaciones += (i ? ", " : "") + ComparadorTablas::Corchetes(columnas[i].Nombre) + " = " +
                        Literal(valores[i], columnas[i].Tipo);
    salida_ << "UPDATE " << ComparadorTablas::Corchetes(tabla) << " SET " << asignaciones << " WHERE "
            << Condicion(clave, valoresClave) << ";\n";
    ++sentencias_;
}

void EscritorScriptSql::Borrar(const std::string& tabla, const std::vector<Columna>& columnas,
                               const std::vector<Valor>& valores, int64_t conservar) {
    if (!Tipo(2)) return;
    // A new file starts only when the table differs from the one in the previous Borrar call.
    if (borrados_.empty() || borrados_.back()->Tabla != tabla) {
        auto p = std::make_unique<Pendientes>();
        p->Tabla = tabla;
        p->Archivo = std::tmpfile();
        if (!p->Archivo) throw ErrorEjecucion(CodigoError::FalloNoEspecificado, "No se pudo crear un archivo temporal del script");
        borrados_.push_back(std::move(p));
    }
    std::string linea =
        "DELETE FROM " + ComparadorTablas::Corchetes(tabla) + " WHERE " + Condicion(columnas, valores) + ";\n";
    // The DELETE removes every row equal to these values, and `conservar` inserts of the same row
    // put that many copies back; for example, conservar 2 leaves two.
    for (int64_t i = 0; i < conservar; ++i) linea += Insercion(tabla, columnas, valores);
    if (std::fwrite(linea.data(), 1, linea.size(), borrados_.back()->Archivo) != linea.size())
        throw ErrorEjecucion(CodigoError::FalloNoEspecificado, "No se pudo escribir un archivo temporal del script");
    // Counts one per call, however many inserts `conservar` added.
    ++sentencias_;
}

}  // namespace holdara
