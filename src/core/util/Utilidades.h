#pragma once
// Small services every part of the program relies on: text rules, numbers
// read from text, the library's own error dialog, the cipher of stored
// passwords, and folder names. The text rules are static; an instance adds the
// dialog (through the UI door) and the cipher (through the installation key).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "comun/ErrorRegistro.h"
#include "comun/Moneda.h"
#include "comun/Procedimiento.h"
#include "comun/Valor.h"
#include "ui/InterfazUsuario.h"

namespace holdara {

class Cifrador;

class Utilidades {
public:
    // archivoClave: the installation's key file (Ajustes::ArchivoClave()).
    Utilidades(InterfazUsuario& ui, std::string archivoClave);
    ~Utilidades();
    Utilidades(const Utilidades&) = delete;
    Utilidades& operator=(const Utilidades&) = delete;

    // The first `largo` characters (all of it when shorter; none when largo <= 0).
    static std::string AjustarLargo(std::string_view texto, int64_t largo);

    // The leading number of the text, exact to four decimals: blanks before it
    // are skipped, then an optional sign, digits and one "." with decimals;
    // whatever follows is ignored ("12.5kg" is 12.5, "1,5" is 1, "abc" is 0).
    // A fifth decimal and beyond rounds half to even. Beyond the money range
    // (about 9.2e14) throws ErrorEjecucion 6 (overflow).
    static Moneda TextoANumero(std::string_view texto);
    // TextoANumero rounded half to even to a whole number.
    static int64_t TextoAEntero(std::string_view texto);

    // The value's text; null and empty give empty text.
    static std::string NuloATexto(const Valor& valor);

    // Words are runs of characters other than blanks, tabs and line ends.
    static int32_t ContarPalabras(std::string_view texto);

    // The text without any of the given characters (QuitarCaracteres(s, U"|"),
    // QuitarCaracteres(s, U"\0\u00FF"sv)).
    static std::string QuitarCaracteres(std::string_view texto, std::u32string_view caracteres);

    // Every occurrence of `viejo` replaced by `nuevo`, letter case significant.
    static std::string Reemplazar(std::string_view texto, std::string_view viejo, std::string_view nuevo);

    // Display text of a value; with a length, cut to at most that many characters.
    static std::string FormatearValor(const Valor& valor, std::optional<int64_t> largo = {});

    // The library's own error dialog: the error's number and text, abort /
    // retry / ignore with the critical icon unless `botones` says otherwise,
    // the error's source (and " - " + rutina) as title. Returns the answer:
    // 4 retry, 5 ignore, anything else abort. Passwords in the text are masked.
    int MostrarError(const ErrorRegistro& error, std::optional<int> botones = {},
                     std::optional<std::string> rutina = {});

    // Cipher text safe for BASES.TXT and INI files (see Cifrador). Throws
    // ErrorEjecucion when the installation key can be neither read nor created.
    std::string Encriptar(std::string_view texto);
    // The plain text, or empty text when the text does not decipher.
    std::string Desencriptar(std::string_view cifrado);
    // The text deciphered when it is cipher text, otherwise as it is: for
    // settings that may be written either way.
    std::string DesencriptarSiCifrado(std::string_view texto);
    static bool EsTextoCifrado(std::string_view texto);

    // The folder ending in "/" (a trailing "\" becomes "/"); empty stays empty.
    static std::string NormalizarRuta(std::string_view carpeta);

    // Every occurrence of the name, ignoring letter case and only where it
    // stands as a whole name (not inside a longer identifier), replaced by the
    // new name: V_MA_ARTICULOS in "from v_ma_articulos a" but not in
    // "@Admin_V_MA_ARTICULOS" or "V_MA_ARTICULOS2".
    static std::string ReemplazarTexto(std::string_view texto, std::string_view nombre,
                                       std::string_view nuevoNombre);

    // --- helpers the rest of the program shares ---

    // VB's Trim: leading and trailing spaces (only spaces) removed.
    static std::string Recortar(std::string_view texto);
    // Upper case of ASCII and of the Windows-1252 letters; other characters and
    // malformed bytes unchanged. The byte length never changes, so positions
    // found in the upper-cased text hold in the original.
    static std::string Mayusculas(std::string_view texto);
    static bool IgualesSinMayusculas(std::string_view a, std::string_view b);
    // Byte position of the first occurrence ignoring letter case, or npos.
    static size_t BuscarSinMayusculas(std::string_view texto, std::string_view buscado, size_t desde = 0);
    // A path text from data ("\" or "/" separators) in this platform's form.
    static std::string RutaLocal(std::string_view ruta);
    // The value of every "pwd" or "password" item (up to its ";")
    // replaced by "****", so that texts shown or logged never carry a password.
    static std::string OcultarClaves(std::string_view texto);

    InterfazUsuario& Ui() const { return *ui_; }

private:
    InterfazUsuario* ui_;
    std::unique_ptr<Cifrador> cifrador_;
};

// The library's error dialog as the dialog of a procedure:
//   Procedimiento(Politica::ReintentarIgnorar, DialogoMostrarError(util))
DialogoError DialogoMostrarError(Utilidades& util, std::optional<std::string> rutina = {});

}  // namespace holdara
