// The parameter line of the command line on any text: every key read without
// a crash, a hang or a sanitizer report; each value trimmed and free of ";"
// and "="; the server without its port; valid UTF-8 in, valid UTF-8 out. A
// line written from values that hold no ";", "=" or "@" reads back the same
// values, and the machine key never passes 50 characters.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "ApoyoFuzz.h"
#include "startup/DatosConexion.h"
#include "startup/ParametrosSesion.h"
#include "startup/SesionGlobal.h"
#include "util/Utf8.h"
#include "util/Utilidades.h"

using holdara::ParametrosSesion;
using holdara::Utilidades;
using namespace holdara::fuzz;

namespace {

void Limpio(const std::string& v) {
    if (v.find(';') != std::string::npos || v.find('=') != std::string::npos) Fallo("a value holds ; or =");
    if (v != Utilidades::Recortar(v)) Fallo("a value is not trimmed");
}

std::string Saneado(std::string v, const char* quitar) {
    std::string r;
    for (char c : v)
        if (!std::strchr(quitar, c) || c == 0) r += c;
    return Utilidades::Recortar(r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
    const std::string linea(reinterpret_cast<const char*>(datos), tamano);
    const bool utf8 = Utf8Valido(linea);

    holdara::SesionGlobal sesion;
    holdara::DatosConexion conexion;
    auto r = ParametrosSesion::LeerClaves(linea, false, sesion, conexion);
    if (!r.Completo || !r.Leida) Fallo("the reading did not complete");
    for (const std::string* v : {&sesion.gParametroAdicional, &sesion.gMenu, &sesion.gUsuarioLogeado, &sesion.gCaja,
                                 &conexion.gDBName, &conexion.gUsuario, &conexion.gUserPassWord}) {
        Limpio(*v);
        if (utf8 && !Utf8Valido(*v)) Fallo("valid UTF-8 in, invalid out");
    }
    if (conexion.gServidor.find(':') != std::string::npos) Fallo("the server kept its port");
    if (r.PedirParametros != (Utilidades::Recortar(conexion.gUsuario).empty() ||
                              Utilidades::Recortar(ParametrosSesion::ValorClave(linea, "@Server")).empty()))
        Fallo("asking for parameters does not follow server and user");

    // The same values written into a line of the suite's shape read back.
    auto v = Campos(linea, '\x01', 6);
    for (auto& x : v) x = Saneado(x, ";=@");
    std::string servidor = Saneado(v[0], ";=@/:");
    std::string escrita = "@Server=" + servidor + "; @DbName=" + v[1] + "; @Usuario=" + v[2] + "; @Password=" + v[3] +
                          "; @UsuarioLogeado=" + v[4] + "; @Caja=" + v[5] + ";mido@";
    holdara::SesionGlobal s2;
    holdara::DatosConexion c2;
    ParametrosSesion::LeerClaves(escrita, false, s2, c2);
    if (c2.gServidor != servidor || c2.gDBName != v[1] || c2.gUsuario != v[2] || c2.gUserPassWord != v[3] ||
        s2.gUsuarioLogeado != v[4] || s2.gCaja != v[5])
        Fallo("a written line does not read back");

    std::string clave = ParametrosSesion::ClaveEquipo(v[0], v[1]);
    if (holdara::Utf8::Longitud(Utilidades::Recortar(clave)) > 50) Fallo("machine key longer than 50");
    return 0;
}
