#pragma once
// BASES.TXT, the list of databases registered next to the program: where it
// is, and adding an entry. Reading is LectorBases.

#include <string>

namespace holdara {

class Aplicacion;
class Utilidades;

constexpr const char* NombreArchivoBases = "BASES.TXT";

// The list in the program folder (NormalizarRuta), its name matched ignoring
// letter case as on Windows ("Bases.txt" copied from there is the list);
// "BASES.TXT" when there is none yet.
std::string RutaBases(const std::string& carpetaPrograma);

// Appends one entry, each field trimmed, the password enciphered, as one
// Windows-1252 line ended by CR LF, in a single write (programs appending at
// the same time do not mix their lines). A field holding a comma is written
// in quotes so that it reads back whole; when the file does not end in a line
// end, one is written first so that the last entry is not joined to the new
// one. Throws ErrorEjecucion, for the caller's handler: a field with a double
// quote, a line end or a character Windows-1252 lacks (5, it could not be read
// back as written); a folder or file that cannot be written (70, 76, 57); a
// cipher key that cannot be had.
void AgregarBase(const Aplicacion& app, Utilidades& util, const std::string& nombre, const std::string& base,
                 const std::string& login, const std::string& clave, const std::string& servidor);

}  // namespace holdara
