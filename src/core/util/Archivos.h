#pragma once
// File access shared by every file format of the program: whole-file reads,
// single-write appends, and the Windows rule that file names match ignoring
// case. Opens never block (a FIFO or device named like a data file is refused
// rather than waited on) and never follow into folders.

#include <optional>
#include <string>
#include <string_view>

namespace holdara {

class Archivos {
public:
    // A read-only descriptor of a regular file, or -1 (errno set; EISDIR for
    // folders and other non-regular files).
    static int AbrirLectura(const std::string& ruta);

    // The whole file, or nothing when it cannot be opened or read.
    static std::optional<std::string> LeerTodo(const std::string& ruta);

    // Descriptor open for appending (file created when missing), or -1.
    static int AbrirAnexar(const std::string& ruta);
    // Writes all bytes; false on any failure.
    static bool Escribir(int fd, std::string_view bytes);
    // Appends all bytes or none: a part written before a failure (a full disk)
    // is taken back, so that a later append does not continue a broken line.
    // False on failure, with errno of the failure.
    static bool AnexarEntero(int fd, std::string_view bytes);
    static void Cerrar(int& fd);

    // Puts the bytes in the file as one change: written beside it under a
    // temporary name, then renamed over it, so that a failure leaves the old
    // file whole (an existing file keeps its permissions). Something that is
    // not a regular file (a terminal, a pipe) is written directly. Throws
    // ErrorEjecucion naming the file and the system's reason.
    static void Reemplazar(const std::string& ruta, std::string_view bytes);

    // The path itself when it exists; otherwise the entry of its folder whose
    // name equals the last component ignoring letter case (the first in name
    // order); otherwise the path unchanged.
    static std::string ResolverSinMayusculas(const std::string& ruta);

    // VB's run-time number for a failed file operation's errno.
    static int NumeroError(int errnoValor);
};

// True when the file can be opened for reading. Double quotes around (or in)
// the path are removed first. Never fails.
bool ExisteArchivo(std::string Archivo);

}  // namespace holdara
