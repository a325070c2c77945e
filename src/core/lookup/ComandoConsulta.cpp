/*
 * Leer turns the arguments after "--consulta" into OpcionesConsulta or gives a misuse. Ejecutar
 * connects through the start-up, refuses the admin marker and unreadable texts for
 * non-administrators, and checks that a named table exists. It then runs the lookup engine and
 * prints its values. InterfazSelector sits between the engine and the program's UI, closing the
 * progress notice before any window and remembering whether it was cancelled. Ejecutar reads that
 * flag and the engine's Valores afterwards.
 */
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
    // An empty --tabla value is not a name.
    if (s.empty()) return false;
    for (char c : s) {
        // A space, quote, parenthesis, comma or semicolon makes the text not a name.
        bool valido = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                      c == '.' || c == '[' || c == ']' || c == '@' || c == '#' || c == '$';
        if (!valido) return false;
    }
    return true;
}

// The bare name of a --tabla value: no "@Admin_" marker, owner prefix or brackets.
std::string NombreSimple(std::string nombre) {
    // The marker is stripped only at the very start, case ignored; 7 is its length.
    // "@admin_dbo.[VT_CLIENTES]" becomes "dbo.[VT_CLIENTES]", then "[VT_CLIENTES]", then
    // "VT_CLIENTES".
    if (Utilidades::BuscarSinMayusculas(nombre, "@Admin_") == 0) nombre.erase(0, 7);
    // Only the part after the last dot is kept, dropping any owner or database prefix.
    if (size_t punto = nombre.rfind('.'); punto != std::string::npos) nombre.erase(0, punto + 1);
    std::string r;
    for (char c : nombre)
        if (c != '[' && c != ']') r += c;
    return r;
}

}  // namespace

std::string ComandoConsulta::Uso() {
    return "Uso: holdara --consulta (--tabla NOMBRE | --sentencia SQL) [--parametros LINEA]\n"
           "                        [--devolver COLUMNA]... [--clave TEXTO] [--where CONDICION]\n"
           "                        [--campo COLUMNA] [--marcas] [--arbol]\n";
}

std::string ComandoConsulta::Ayuda() {
    return Uso() +
           "\n"
           "Muestra la lista de consulta de una tabla o de una sentencia e imprime en la salida\n"
           "estándar lo que el operador acepta, un valor por línea.\n"
           "\n"
           "  --tabla NOMBRE         una tabla o vista; sus columnas y su orden salen de consultas.qlr,\n"
           "                         si no, de los campos de la tabla\n"
           "  --sentencia SQL        una sentencia entera (debe contener SELECT), mostrada tal cual\n"
           "  --parametros LINEA     la línea de parámetros de la sesión, como la pasa la suite; sin ella,\n"
           "                         la sesión de KX210mv.INI y, si falta, el diálogo \"Control de Acceso\"\n"
           "  --devolver COLUMNA     columna cuyo valor se imprime de la fila elegida; repetida, varias en\n"
           "                         ese orden; sin ella, la primera columna de la fila\n"
           "  --clave TEXTO          texto inicial de la primera caja de búsqueda: ubica la lista, no la filtra\n"
           "  --where CONDICION      una condición más para la sentencia\n"
           "  --campo COLUMNA        la columna por la que se ordena\n"
           "  --marcas               la lista muestra casillas; se imprime la primera columna de cada fila\n"
           "                         marcada (--devolver no cuenta)\n"
           "  --arbol                las filas (código y descripción) como árbol de códigos; el primer\n"
           "                         --devolver nombra la columna devuelta: IDFAMILIA (la predeterminada),\n"
           "                         IDPOSICION o CODIGO\n"
           "  --help                 esta ayuda\n"
           "\n"
           "Estado de salida: 0 el operador aceptó (aunque no haya nada que imprimir); 1 canceló o cerró la\n"
           "lista, no se abrió la conexión, la tabla no existe o no hay pantalla; 2 mal uso de las opciones.\n";
}

std::optional<OpcionesConsulta> ComandoConsulta::Leer(const std::vector<std::string>& argumentos, std::string& error) {
    OpcionesConsulta o;
    bool tabla = false, sentencia = false;
    // The leading "--consulta" is skipped when present, so the options may also come without it.
    size_t i = EsComando(argumentos) ? 1 : 0;
    // On success valor advances i past the value, and the loop's ++i moves on from there. It fails
    // only when the option is the last argument.
    auto valor = [&](const std::string& opcion, std::string& destino) {
        if (i + 1 >= argumentos.size()) {
            error = "Falta el valor de " + opcion;
            return false;
        }
        destino = argumentos[++i];
        return true;
    };
    // A single-valued option given twice keeps its last value; --devolver accumulates in order.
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
            error = "Opción desconocida: " + a;
            return std::nullopt;
        }
    }
    // Catches both --tabla and --sentencia, or neither.
    if (tabla == sentencia) {
        error = "Indique --tabla o --sentencia, una sola vez";
        return std::nullopt;
    }
    // Ejecutar tells a table from a statement by searching for SELECT. A table name containing it,
    // such as "SELECTOS", would be taken as a statement, so it is refused here.
    if (tabla && (!EsNombre(o.Consulta) || Utilidades::BuscarSinMayusculas(o.Consulta, "SELECT") != std::string::npos)) {
        error = "Nombre de tabla no válido: " + o.Consulta;
        return std::nullopt;
    }
    if (sentencia && Utilidades::BuscarSinMayusculas(o.Consulta, "SELECT") == std::string::npos) {
        error = "La sentencia debe contener SELECT";
        return std::nullopt;
    }
    return o;
}

// The picker's lookup window: it closes any open progress notice first, then shows the list
// through the program's own UI.
void InterfazSelector::MostrarConsulta(Lib_FrmCons3& formulario) {
    CerrarAviso();
    // Stopped by the operator while it was read: no list to show.
    if (cancelado_) {
        formulario.Valores.reset();
        return;
    }
    // Without checkboxes and with no returned column asked for, the first column's title becomes
    // the returned one, so the row's first value is printed.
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
    // No connection ends with status 1, as the help states.
    if (!g.DB().gOpenFlag) return Cancelada;
    // Through this command the marker would show anybody the real tables.
    if (!g.DB().gEsAdmin) {
        // The three texts are checked in turn. The first one PideTablaReal flags is named in the
        // message, and the command stops before any window.
        const std::pair<const char*, const std::string*> textos[] = {
            {"--tabla/--sentencia", &opciones.Consulta}, {"--where", &opciones.Where}, {"--campo", &opciones.Campo}};
        for (const auto& [opcion, texto] : textos) {
            if (!PideTablaReal(*texto)) continue;
            errores << "El prefijo @Admin_ (la tabla real detrás de una vista confidencial) es solo para "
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
        // --where and --campo are wrapped in a minimal statement so the reader parses them as a
        // clause: --where "A=1" becomes "SELECT 1 FROM T WHERE (A=1)". Consulta also holds a
        // --tabla value, and a bare name is skipped as no statement.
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

    // A table that is not there would show an empty list after the engine's
    // own error boxes: say so once instead.
    if (Utilidades::BuscarSinMayusculas(opciones.Consulta, "SELECT") == std::string::npos) {
        // Text without SELECT is a table or view name. Its bare form is what is looked up.
        const std::string tabla = NombreSimple(opciones.Consulta);
        if (!g.DB().ExisteTablaDB(tabla)) {
            errores << "No existe la tabla o vista " << tabla << " en la base de datos " << g.DB().gDBName << '\n';
            return Cancelada;
        }
    }

    Lib_ClsCons3& motor = g.Consultas();
    motor.Checks = opciones.Marcas;
    // Cleared first so values from an earlier lookup are never printed.
    motor.Valores.reset();  // stays so when the lookup shows nothing
    std::optional<std::vector<std::string>> columnas = opciones.Devolver;
    std::string campo = opciones.Campo;
    std::string where = opciones.Where;
    // In tree mode the first --devolver names the return column instead of a list column.
    if (opciones.Arbol)
        motor.CampoDevueltoArbol(opciones.Devolver.empty() ? std::string("IDFAMILIA") : opciones.Devolver.front());

    // The notice is up while the statement runs and the rows are read; the
    // first window shown through the selector closes it.
    std::optional<Dll_Display> display;
    // When the UI is not an InterfazSelector, no notice is shown even with a factory.
    auto* selector = dynamic_cast<InterfazSelector*>(&g.App().Ui());
    if (aviso && selector) {
        display.emplace(std::move(aviso));
        display->CartelInicio("Procesando Datos", true);
        bool cancelado = false;
        display->CartelMostrar(cancelado, Valor(std::string("Leyendo la consulta...")), Valor(opciones.Consulta),
                               Valor(std::string()));
        // The selector keeps a pointer to this local display. Every path below clears it before
        // returning, so the pointer never outlives the display.
        selector->FijarAviso(&*display);
    }
    // The lookup's statements carry what the caller typed: the synonyms are
    // decided on them as read.
    g.DB().TextosTecleados = true;
    motor.ConsultaSearch(opciones.Consulta, columnas, opciones.Clave, campo, where, {}, opciones.Arbol);
    // Reset so later statements are not treated as typed by the caller.
    g.DB().TextosTecleados = false;
    if (display) {
        // A notice still open means no window was shown; this last poll catches a Cancelar pressed
        // meanwhile.
        if (display->Abierto()) {
            bool cancelado = false;
            display->CartelMostrar(cancelado);
            if (cancelado) {
                display->CartelCerrar();
                selector->FijarAviso(nullptr);
                errores << "Consulta cancelada por el operador\n";
                return Cancelada;
            }
        }
        selector->FijarAviso(nullptr);
        display->CartelCerrar();
        // A Cancelar pressed earlier was recorded by CerrarAviso when a window closed the notice.
        if (selector->AvisoCancelado()) {
            errores << "Consulta cancelada por el operador\n";
            return Cancelada;
        }
    }
    // No Valores means the lookup was cancelled, closed or showed nothing.
    if (!motor.Valores) return Cancelada;
    // A single tree choice prints the engine's ValorDevuelto. With --marcas the ticked nodes come
    // through Valores like a list.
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
