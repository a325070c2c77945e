#include "lookup/ComandoConsulta.h"

#include <ostream>
#include <utility>

#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/sql/Sinonimos.h"
#include "db/tsql/Analizador.h"
#include "db/tsql/ErrorTsql.h"
#include "lookup/Lib_ClsCons3.h"
#include "lookup/Lib_FrmCons3.h"
#include "startup/Aplicacion.h"
#include "startup/InicioSistema.h"
#include "startup/ModGlobal.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

// A table or view name as the suite writes them (owner prefix and brackets allowed).
bool EsNombre(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s) {
        bool valido = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                      c == '.' || c == '[' || c == ']' || c == '@' || c == '#' || c == '$';
        if (!valido) return false;
    }
    return true;
}

}  // namespace

std::string ComandoConsulta::Uso() {
    return "Uso: holdara --consulta (--tabla NOMBRE | --sentencia SQL) [--parametros LINEA]\n"
           "                        [--devolver COLUMNA]... [--clave TEXTO] [--where CONDICION]\n"
           "                        [--campo COLUMNA] [--marcas] [--arbol]\n";
}

std::optional<OpcionesConsulta> ComandoConsulta::Leer(const std::vector<std::string>& argumentos, std::string& error) {
    OpcionesConsulta o;
    bool tabla = false, sentencia = false;
    size_t i = EsComando(argumentos) ? 1 : 0;
    auto valor = [&](const std::string& opcion, std::string& destino) {
        if (i + 1 >= argumentos.size()) {
            error = "Falta el valor de " + opcion;
            return false;
        }
        destino = argumentos[++i];
        return true;
    };
    for (; i < argumentos.size(); ++i) {
        const std::string& a = argumentos[i];
        if (a == "--tabla") {
            if (!valor(a, o.Consulta)) return std::nullopt;
            tabla = true;
        } else if (a == "--sentencia") {
            if (!valor(a, o.Consulta)) return std::nullopt;
            sentencia = true;
        } else if (a == "--parametros") {
            if (!valor(a, o.Parametros)) return std::nullopt;
        } else if (a == "--devolver") {
            std::string columna;
            if (!valor(a, columna)) return std::nullopt;
            o.Devolver.push_back(columna);
        } else if (a == "--clave") {
            if (!valor(a, o.Clave)) return std::nullopt;
        } else if (a == "--where") {
            if (!valor(a, o.Where)) return std::nullopt;
        } else if (a == "--campo") {
            if (!valor(a, o.Campo)) return std::nullopt;
        } else if (a == "--marcas") {
            o.Marcas = true;
        } else if (a == "--arbol") {
            o.Arbol = true;
        } else {
            error = "Opcion desconocida: " + a;
            return std::nullopt;
        }
    }
    if (tabla == sentencia) {
        error = "Indique --tabla o --sentencia, una sola vez";
        return std::nullopt;
    }
    if (tabla && (!EsNombre(o.Consulta) || Utilidades::BuscarSinMayusculas(o.Consulta, "SELECT") != std::string::npos)) {
        error = "Nombre de tabla no valido: " + o.Consulta;
        return std::nullopt;
    }
    if (sentencia && Utilidades::BuscarSinMayusculas(o.Consulta, "SELECT") == std::string::npos) {
        error = "La sentencia debe contener SELECT";
        return std::nullopt;
    }
    return o;
}

void InterfazSelector::MostrarConsulta(Lib_FrmCons3& formulario) {
    CerrarAviso();
    if (!formulario.CheckBoxes && (!formulario.CmpsDevueltos || formulario.CmpsDevueltos->empty()) &&
        formulario.NumColumnas() > 0)
        formulario.CmpsDevueltos = std::vector<std::string>{formulario.Columnas()[0].Titulo};
    base_.MostrarConsulta(formulario);
}

int ComandoConsulta::Ejecutar(ModGlobal& g, const OpcionesConsulta& opciones, std::ostream& salida,
                              std::ostream& errores, Dll_Display::Fabrica aviso) {
    std::string cadena;
    // Without a parameter line the INI fallback, then the access dialog.
    InicioSistema(g).Ejecutar(opciones.Parametros.empty(), opciones.Parametros, cadena, adUseClient);
    if (!g.DB().gOpenFlag) return Cancelada;
    // Through this command the marker would show anybody the real tables.
    if (!g.DB().gEsAdmin) {
        const std::pair<const char*, const std::string*> textos[] = {
            {"--tabla/--sentencia", &opciones.Consulta}, {"--where", &opciones.Where}, {"--campo", &opciones.Campo}};
        for (const auto& [opcion, texto] : textos) {
            if (!PideTablaReal(*texto)) continue;
            errores << "El prefijo @Admin_ (la tabla real detras de una vista confidencial) es solo para "
                       "administradores: no se admite en "
                    << opcion << '\n';
            return MalUso;
        }
        // The lookup's statements are read before they run, and one that
        // cannot be read is refused; an option that cannot be read is said
        // here, before any window, as the marker is.
        const std::pair<const char*, std::string> leidos[] = {
            {"--sentencia", opciones.Consulta},
            {"--where", opciones.Where.empty() ? std::string() : "SELECT 1 FROM T WHERE (" + opciones.Where + ")"},
            {"--campo", opciones.Campo.empty() ? std::string() : "SELECT 1 FROM T ORDER BY " + opciones.Campo}};
        for (const auto& [opcion, texto] : leidos) {
            if (texto.empty() || (std::string_view(opcion) == "--sentencia" && EsNombre(texto))) continue;
            try {
                (void)tsql::Analizador::Analizar(texto);
            } catch (const tsql::ErrorTsql& e) {
                errores << "No se pudo leer " << opcion << " (" << e.Descripcion
                        << "): sin leerla no se sabe que tablas nombra, y para un usuario que no es administrador no "
                           "se ejecuta\n";
                return MalUso;
            }
        }
    }

    Lib_ClsCons3& motor = g.Consultas();
    motor.Checks = opciones.Marcas;
    motor.Valores.reset();  // stays so when the lookup shows nothing
    std::optional<std::vector<std::string>> columnas = opciones.Devolver;
    std::string campo = opciones.Campo;
    std::string where = opciones.Where;
    if (opciones.Arbol)
        motor.CampoDevueltoArbol(opciones.Devolver.empty() ? std::string("IDFAMILIA") : opciones.Devolver.front());

    // The notice is up while the statement runs and the rows are read; the
    // first window shown through the selector closes it.
    std::optional<Dll_Display> display;
    auto* selector = dynamic_cast<InterfazSelector*>(&g.App().Ui());
    if (aviso && selector) {
        display.emplace(std::move(aviso));
        display->CartelInicio("Procesando Datos", false);
        bool cancelado = false;
        display->CartelMostrar(cancelado, Valor(std::string("Leyendo la consulta...")), Valor(opciones.Consulta),
                               Valor(std::string()));
        selector->FijarAviso(&*display);
    }
    // The lookup's statements carry what the caller typed: the synonyms are
    // decided on them as read.
    g.DB().TextosTecleados = true;
    motor.ConsultaSearch(opciones.Consulta, columnas, opciones.Clave, campo, where, {}, opciones.Arbol);
    g.DB().TextosTecleados = false;
    if (display) {
        selector->FijarAviso(nullptr);
        display->CartelCerrar();
    }
    if (!motor.Valores) return Cancelada;
    if (opciones.Arbol && !opciones.Marcas) {
        salida << ValorATexto(motor.ValorDevuelto) << '\n';
        salida.flush();
        return Aceptada;
    }
    for (const auto& v : *motor.Valores) salida << ValorATexto(v) << '\n';
    salida.flush();
    return Aceptada;
}

}  // namespace holdara
