#pragma once
// The column-width file "CONSULTASLEN.QLR" of the program folder: one line per
// table, two fields in double quotes separated by a comma, CR LF at the end:
//
//   "VT_CLIENTES","2400|1500|3000|"
//
// the widths in twips, each followed by "|". Windows-1252 on disk. It is saved
// by writing "CONSULTASLEN.AUX" in the same folder and renaming it over the
// width file, so that a failed save leaves the old file whole.

#include <string>
#include <string_view>
#include <vector>

namespace holdara {

struct LineaAnchos {
    std::string Tabla;
    std::string Anchos;
};

class ArchivoAnchos {
public:
    static constexpr const char* Nombre = "CONSULTASLEN.QLR";
    static constexpr const char* NombreAuxiliar = "CONSULTASLEN.AUX";

    // Every line of the file (the file's name matched ignoring case); none
    // when it cannot be read. Lines end in CR LF or LF.
    static std::vector<LineaAnchos> Leer(const std::string& ruta);
    // The same for a save, which must keep every other table's line: a file
    // that is there but cannot be read throws ErrorEjecucion (with the cause)
    // instead of giving no lines. A missing file gives none.
    static std::vector<LineaAnchos> LeerParaGrabar(const std::string& ruta);
    // One line's two fields, as a sequential read of two values takes them.
    static LineaAnchos LeerLinea(std::string_view linea);

    // Writes the lines to the auxiliary file of the folder and renames it to
    // the width file. Throws ErrorEjecucion when either step fails.
    static void Grabar(const std::string& carpeta, const std::vector<LineaAnchos>& lineas);

    // The shortest decimal text of a width, with the given decimal separator.
    static std::string TextoAncho(double ancho, char separador);
};

}  // namespace holdara
