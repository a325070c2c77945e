#pragma once
// "Crear Acceso Directo": a freedesktop launcher Cronotas.desktop in the
// user's desktop folder that starts the running program with its icon.

#include <string>

namespace holdara {

class Aplicacion;

class AccesoDirecto {
public:
    static constexpr const char* NombreArchivo = "Cronotas.desktop";
    // The program's icon, shipped in the program folder.
    static constexpr const char* NombreIcono = "holdara.png";

    // The user's desktop folder, without a trailing "/": XDG_DESKTOP_DIR of
    // user-dirs.dirs in the configuration folder ($XDG_CONFIG_HOME, else
    // ~/.config), read as the desktop environments read it ("$HOME/..." or an
    // absolute path in double quotes); otherwise ~/Desktop. The home folder is
    // $HOME, else the user database's entry.
    static std::string CarpetaEscritorio();

    // The launcher's text: Type=Application, Name=Holdara, Exec= the program,
    // Icon= the icon, Terminal=false.
    static std::string Contenido(const std::string& programa, const std::string& icono);

    // One argument of an Exec= value: quoted when it holds a blank or another
    // reserved character (with ", `, $ and \ escaped inside the quotes), "%"
    // doubled, then escaped as any string value is ("\" as "\\", line ends as
    // \n and \r, tabs as \t).
    static std::string CitarExec(const std::string& argumento);
    // A plain string value escaped for a desktop entry.
    static std::string EscaparValor(const std::string& valor);

    // Writes the launcher into the folder (created when missing) through a
    // temporary file renamed over Cronotas.desktop, so that an existing one is
    // replaced whole or not at all; the file is made executable, as the desktop
    // environments want before they start a launcher. Returns its path; throws
    // ErrorEjecucion when it cannot be written.
    static std::string Escribir(const std::string& carpeta, const std::string& contenido);

    // The button: the launcher for the running program (program folder and
    // executable name) and its icon in the user's desktop folder. A failure is
    // shown to the operator in a message box; false then.
    static bool Crear(const Aplicacion& app);
};

}  // namespace holdara
