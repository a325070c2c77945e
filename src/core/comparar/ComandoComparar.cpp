/*
 * Reads the options of the terminal comparison and runs it. Leer turns the arguments into
 * OpcionesComparar or a reason for a misuse. Ejecutar connects as start-up does, prepares the
 * group link to the target, compares the tables with ComparadorTablas, then writes the report and,
 * on request, the script. The script is written to a temporary file that is renamed over the
 * target only when it was written whole, so a run that fails leaves any earlier script as it was.
 * Ejecutar only returns Coinciden or Difieren; MalUso is left to the caller of Leer.
 */
#include "comparar/ComandoComparar.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <ostream>

#include "access/ConexionEmpresa.h"
#include "comparar/EnlaceAComparar.h"
#include "comparar/EscritorScriptSql.h"
#include "db/DB_Dll.h"
#include "db/ado/Ado.h"
#include "db/ado/Connection.h"
#include "mapa/LectorMapaGrupo.h"
#include "mapa/MapaGrupo.h"
#include "settings/EnlaceGuardado.h"
#include "startup/AlmacenConfiguracion.h"
#include "startup/Aplicacion.h"
#include "startup/InicioSistema.h"
#include "startup/ModGlobal.h"
#include "ui/InterfazConsola.h"
#include "util/Archivos.h"
#include "util/LectorOpciones.h"
#include "util/Utilidades.h"

namespace holdara {

namespace {

using U = Utilidades;


// A file written whole at the end: a temporary one beside it, renamed over it.
class ArchivoNuevo {
public:
    // The temporary's name carries the process id, so two runs writing the same script never share
    // one temporary file.
    explicit ArchivoNuevo(std::string ruta) : ruta_(std::move(ruta)) {
        temporal_ = ruta_ + ".tmp-" + std::to_string(::getpid());
        f_.open(temporal_, std::ios::binary | std::ios::trunc);
    }
    // Unless Confirmar succeeded, the partial temporary is closed and deleted, and the file at
    // ruta_ is never touched.
    ~ArchivoNuevo() {
        if (!hecho_) {
            f_.close();
            std::remove(temporal_.c_str());
        }
    }
    bool Abierto() const { return f_.is_open(); }
    std::ostream& Flujo() { return f_; }
    // False when it could not be written whole.
    bool Confirmar() {
        f_.flush();
        // The state is read after the flush, so a failed write anywhere in the script (a full
        // disk, say) makes the whole file count as unwritten.
        const bool bien = f_.good();
        f_.close();
        // On failure hecho_ stays false and the destructor deletes the temporary; on success one
        // rename replaces the target.
        if (!bien || std::rename(temporal_.c_str(), ruta_.c_str()) != 0) return false;
        hecho_ = true;
        return true;
    }

private:
    std::string ruta_, temporal_;
    std::ofstream f_;
    bool hecho_ = false;
};

}  // namespace

std::string ComandoComparar::Uso() {
    return "Uso: holdara --comparar [--parametros LINEA] [--destino EMPRESA] [--tablas T1,T2...]\n"
           "                        [--formato texto|csv|json] [--salida ARCHIVO] [--script ARCHIVO] [--exacto]\n"
           "     Compara las tablas del enlace del grupo con las de la empresa de destino: filas solo en la\n"
           "     empresa, solo en el destino, con valores distintos e iguales. --script escribe el Transact-SQL\n"
           "     que pondría al día el destino (no lo ejecuta). Sale con 0 si todo coincide, 1 si no, 2 por mal uso.\n";
}

std::optional<OpcionesComparar> ComandoComparar::Leer(const std::vector<std::string>& argumentos, std::string& error) {
    OpcionesComparar o;
    bool parametros = false, destino = false, tablas = false, formato = false, salida = false, script = false,
         exacto = false;
    // Reading starts after "--comparar" when it leads the arguments, so Leer takes the list with
    // or without it.
    LectorOpciones l(argumentos, EsComando(argumentos) ? 1 : 0, error);
    while (l.Siguiente()) {
        const std::string& a = l.Nombre();
        std::optional<std::string> v;
        if (a == "--parametros") {
            if (!(v = l.Valor(parametros))) return std::nullopt;
            o.Parametros = *v;
        } else if (a == "--destino") {
            if (!(v = l.Valor(destino))) return std::nullopt;
            o.Destino = *v;
        } else if (a == "--tablas") {
            if (!(v = l.Valor(tablas))) return std::nullopt;
            o.TablasIndicadas = true;
            // Splits on commas, with ini <= size so that the last piece is visited even when
            // empty. For example, "clientes, ,PEDIDOS,CLIENTES" gives CLIENTES and PEDIDOS: the
            // blank piece is skipped, and the repeat is dropped after upper-casing.
            for (size_t ini = 0; ini <= v->size();) {
                size_t fin = v->find(',', ini);
                if (fin == std::string::npos) fin = v->size();
                const std::string nombre = U::Mayusculas(U::Recortar(v->substr(ini, fin - ini)));
                ini = fin + 1;
                if (nombre.empty()) continue;
                // Names go into statements: only plain table names.
                if (!ComparadorTablas::NombreValido(nombre)) {
                    error = "Nombre de tabla no válido en --tablas: " + nombre;
                    return std::nullopt;
                }
                bool repetida = false;
                for (const auto& t : o.Tablas) repetida = repetida || t == nombre;
                if (!repetida) o.Tablas.push_back(nombre);
            }
            // A value made only of commas or blanks is a misuse rather than a request for the
            // link's tables.
            if (o.Tablas.empty()) {
                error = "Falta el valor de --tablas";
                return std::nullopt;
            }
        } else if (a == "--formato") {
            if (!(v = l.Valor(formato))) return std::nullopt;
            if (*v == "texto")
                o.Formato = FormatoComparacion::Texto;
            else if (*v == "csv")
                o.Formato = FormatoComparacion::Csv;
            else if (*v == "json")
                o.Formato = FormatoComparacion::Json;
            else {
                error = "Formato desconocido: " + *v + " (texto, csv o json)";
                return std::nullopt;
            }
        } else if (a == "--salida") {
            if (!(v = l.Valor(salida))) return std::nullopt;
            o.Salida = *v;
        } else if (a == "--script") {
            if (!(v = l.Valor(script))) return std::nullopt;
            o.Script = *v;
        } else if (l.EsMarca("--exacto")) {
            if (!l.Marca(exacto)) return std::nullopt;
            o.Exacto = true;
        } else if (l.EsMarca("--help") || l.EsMarca("-h")) {
            o.Ayuda = true;
        } else {
            return l.Desconocida();
        }
    }
    // The same path for both outputs would have one overwrite the other; only identical spellings
    // of the path are caught.
    if (!o.Salida.empty() && o.Salida == o.Script) {
        error = "--salida y --script deben ser archivos distintos";
        return std::nullopt;
    }
    return o;
}

int ComandoComparar::Ejecutar(ModGlobal& g, const OpcionesComparar& opciones, std::ostream& salida,
                              std::ostream& errores, std::function<bool(const AvanceComparacion&)> avance) {
    std::string cadena;
    try {
        // Without --parametros, start-up is told to use its fallback. ProgramaTerminado means it
        // gave up, and gOpenFlag below reports that.
        InicioSistema(g).Ejecutar(opciones.Parametros.empty(), opciones.Parametros, cadena, adUseClient);
    } catch (const ProgramaTerminado&) {
        // No connection: said below.
    }
    DB_Dll& db = g.DB();
    if (!db.gOpenFlag) {
        // A console interface's VentanaNegada text, when there is one, replaces the generic
        // message.
        auto* consola = dynamic_cast<InterfazConsola*>(&g.App().Ui());
        if (consola && !consola->VentanaNegada().empty())
            errores << consola->VentanaNegada() << '\n';
        else
            errores << "No se abrió ninguna conexión con la base de datos\n";
        return Difieren;
    }
    // With 0 the command time limit is lifted, so long counts and page reads on big tables are not
    // cut off.
    db.gCnn().CommandTimeout(0);

    EnlaceAComparar enlace;
    std::string error;
    if (!enlace.Preparar(g, opciones.Destino, error)) {
        errores << U::OcultarClaves(error) << '\n';
        return Difieren;
    }

    std::optional<ArchivoNuevo> archivoScript;
    std::optional<EscritorScriptSql> script;
    if (!opciones.Script.empty()) {
        // The script file is opened before any table is read, so a path that cannot be written
        // fails before a long comparison.
        archivoScript.emplace(opciones.Script);
        if (!archivoScript->Abierto()) {
            errores << "No se pudo escribir el script: " << opciones.Script << '\n';
            return Difieren;
        }
        script.emplace(archivoScript->Flujo(), enlace.Tipos);
        // The script's head, with both display names, is written before any table adds statements.
        script->Empezar(enlace.Origen, enlace.Destino);
    }

    ComparadorTablas comparador(db.gCnn(), enlace.CnnDestino());
    comparador.Exacto = opciones.Exacto;
    comparador.Avance = std::move(avance);
    if (script) comparador.Script = &*script;
    // For a non-administrator, a table whose blank-padded name SS_TSinonimos changes is reported
    // unread as confidential.
    if (!db.gEsAdmin)
        comparador.Confidencial = [&db](const std::string& tabla) {
            // Recognised as a statement names it: between blanks.
            const std::string nombre = " " + tabla + " ";
            return db.SS_TSinonimos(nombre) != nombre;
        };
    // --tablas replaces the link's table list entirely.
    ComparacionEmpresas r = comparador.CompararTodas(opciones.TablasIndicadas ? opciones.Tablas : enlace.Tablas);
    r.Origen = enlace.Origen;
    r.Destino = enlace.Destino;
    r.Tipos = enlace.Tipos;

    // escrito gathers output failures: any one of them makes the exit status 1 even when every
    // table agreed.
    bool escrito = true;
    if (script) {
        script->Terminar();
        // Terminar comes before Confirmar so that the script's end is inside the renamed file.
        if (!archivoScript->Confirmar()) {
            errores << "No se pudo escribir el script: " << opciones.Script << '\n';
            escrito = false;
        }
    }
    // The report is written even after a cancellation or a failed script, so what was compared is
    // still shown.
    const std::string texto = EscritorComparacion::Escribir(r, opciones.Formato);
    if (opciones.Salida.empty()) {
        salida << texto;
        if (!salida.flush()) escrito = false;
    } else {
        try {
            Archivos::Reemplazar(opciones.Salida, texto);
        } catch (const ErrorEjecucion& e) {
            errores << e.Registro.Descripcion << '\n';
            escrito = false;
        }
    }
    if (r.Cancelada) errores << "Comparación cancelada\n";
    return escrito && r.TodoIgual() ? Coinciden : Difieren;
}

}  // namespace holdara
