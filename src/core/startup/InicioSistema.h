#pragma once
// The start-up that establishes the session before the main window fills its
// lists: parameter line, connection (or the access dialog), statistics
// connection, lookup definitions, configuration and the access log.

#include <cstdint>
#include <string>

namespace holdara {

class ModGlobal;

// The skin a user chose in kx210mv.ini: the style file under the program
// folder and the INI file named with it.
struct SkinElegido {
    int16_t Numero = 1;
    std::string Archivo;     // full path of the style sheet
    std::string ArchivoIni;  // "Normalitunes.ini" for the folder skin, else empty
};

class InicioSistema {
public:
    explicit InicioSistema(ModGlobal& global) : g_(&global) {}

    // Establishes the session. Ends the program (Aplicacion::TerminarPrograma)
    // when no connection could be opened. ConnString: a complete connection
    // string, or empty; lCursor: ADO cursor location for the connection.
    void Ejecutar(bool UsarIni, const std::string& LineaParametros, std::string& ConnString, int32_t lCursor);

    // Opens the statistics database and sets the session's time-out.
    void ConectarEstadisticas();

    // The skin number and its file, from section <USER>Styles of kx210mv.ini.
    SkinElegido ElegirSkin() const;

private:
    ModGlobal* g_;
};

}  // namespace holdara
