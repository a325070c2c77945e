#pragma once
// INI files with the Windows rules the suite's programs rely on: a bare file
// name is looked up in the program folder; file, section and key names match
// ignoring letter case; a missing file, section or key gives the default. The
// file is Windows-1252 (UTF-8 when it starts with a UTF-8 byte-order mark),
// lines end in CR LF, LF or CR; blanks around names and values are ignored,
// one pair of quotes around a value is removed, and lines that are neither a
// [section] nor key=value are passed over. The first matching key wins.

#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <string_view>

namespace holdara {

class ArchivoIni {
public:
    // carpetaPrograma: where bare and relative file names are looked up.
    explicit ArchivoIni(std::string carpetaPrograma);

    std::string LeerValor(const std::string& archivo, const std::string& seccion, const std::string& clave,
                          const std::string& porDefecto) const;

    // The value, or nothing when the file, section or key is missing: for the
    // callers that must tell "absent" from "present with the default's text".
    std::optional<std::string> Buscar(const std::string& archivo, const std::string& seccion,
                                      const std::string& clave) const;

    // The file actually read for a name ("\" accepted as separator).
    std::string RutaArchivo(const std::string& archivo) const;

    // The lookup on a file's text already in memory (UTF-8).
    static std::optional<std::string> BuscarEnTexto(std::string_view texto, std::string_view seccion,
                                                    std::string_view clave);

    // Every key of a section with its value, in the file's order.
    static std::vector<std::pair<std::string, std::string>> ClavesDeSeccion(std::string_view texto,
                                                                           std::string_view seccion);

    // Raw file bytes as text: Windows-1252, or UTF-8 after a byte-order mark.
    static std::string DecodificarArchivo(std::string_view bytes);

private:
    std::string carpeta_;
};

}  // namespace holdara
