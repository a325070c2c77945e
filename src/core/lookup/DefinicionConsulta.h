#pragma once
// The lookup definition file "consultas.qlr": fixed records of 1202 bytes,
// numbered from 1, no header, Windows-1252 text left-justified and padded with
// blanks, each record closed by CR LF so that the file also reads as lines.
//
//   offset    0  100  Titulo
//   offset  100  100  Tabla     (the key a lookup finds its record by)
//   offset  200  500  Columnas  ("|DESCRIPCION|IDARTICULO|")
//   offset  700  500  Filtro    (a condition without WHERE, may be blank)
//   offset 1200    2  CR LF

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace holdara {

struct DefinicionConsulta {
    // UTF-8 in memory, exactly as read (padding and all): readers clean it.
    std::string Titulo;
    std::string Tabla;
    std::string Columnas;
    std::string Filtro;

    static constexpr size_t LargoRegistro = 1202;
    static constexpr size_t LargoTitulo = 100;
    static constexpr size_t LargoTabla = 100;
    static constexpr size_t LargoColumnas = 500;
    static constexpr size_t LargoFiltro = 500;

    // The record's 1202 bytes: each field converted to Windows-1252, cut to
    // its width and padded with blanks, then CR LF.
    std::string Codificar() const;
    // One record from its bytes (at least LargoRegistro of them).
    static DefinicionConsulta Decodificar(std::string_view registro);
    // A field as a lookup compares it: characters 0 and 255 removed, trimmed.
    static std::string Limpiar(std::string_view campo);
};

class ArchivoConsultas {
public:
    // The whole records of the file, in order. A short or damaged file yields
    // the records that are complete and nothing past its end; a file that
    // cannot be read yields none.
    static std::vector<DefinicionConsulta> Leer(const std::string& ruta);

    // Writes the record at position (file length / 1202) + 1, creating the
    // file when missing: an append that also overwrites a trailing partial
    // record. Throws ErrorEjecucion when the file cannot be written.
    static void Anexar(const std::string& ruta, const DefinicionConsulta& definicion);

    // Appends the records in order. A missing file is written whole or not at
    // all: the records go to a new file of the same folder that takes the
    // file's name only when complete (never replacing one another program
    // made meanwhile), so that a full disk or a killed program leaves no file
    // with part of them. Throws ErrorEjecucion, with the cause, when the
    // file cannot be written.
    static void AnexarTodas(const std::string& ruta, const std::vector<DefinicionConsulta>& definiciones);
};

// The standard definitions of a new file, in their order (Filtro blank).
const std::vector<DefinicionConsulta>& DefinicionesEstandar();

}  // namespace holdara
