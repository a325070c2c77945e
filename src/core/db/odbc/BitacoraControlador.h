#pragma once
// psqlODBC's own log. Debian registers the driver with its communication log
// on, and the driver reverts to that setting after a connection closes, so
// that even a connection opened with the log off leaves a file
// /tmp/psqlodbc_<program>_<user><pid>.log behind (lines such as "PQfinish: ...").

#include <string>

namespace holdara {

class BitacoraControlador {
public:
    // The connection string with the driver's logs switched off, when it
    // names the PostgreSQL driver and does not set them itself.
    static std::string SinBitacora(const std::string& cadena);

    // Removes, when the process ends normally, the log files the driver
    // wrote for this process (only those named after its own id).
    static void QuitarAlSalir();

    // The files of this process the driver may write, in its default folder.
    static std::string ArchivoComunicacion();
    static std::string ArchivoDepuracion();
};

}  // namespace holdara
